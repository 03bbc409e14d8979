#!/bin/sh
# Rebuilds the sample game's boot file and data files from their sources and
# compares them with the committed ones.
#
#   build.sh [--update] [WORK_DIR]
#
# Without --update a difference is an error (exit 1); with it the committed
# 1ST_READ.BIN and data/ files are replaced by the new build. WORK_DIR keeps
# the ELF file, the flat image and the data files (default: a temporary
# folder, removed afterwards). The bytes depend on the compiler: the
# committed boot file is built with Debian 12's sh4-linux-gnu-gcc 12.2.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
if [ $# -gt 1 ]; then
  echo "usage: build.sh [--update] [WORK_DIR]" >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  work=$1
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

CC=${SH4_CC:-sh4-linux-gnu-gcc}
PYTHON=${PYTHON:-python3}
command -v "$PYTHON" >/dev/null 2>&1 || { echo "build.sh: $PYTHON not found" >&2; exit 2; }

# The kit's guest folder builds the boot file (the flags, and why, are
# there). The sources are in link order, which places the functions: the
# committed boot file has the kit's libc.c between save.c and lib.c.
guest=$(cd "$here/../../kit/game/guest" && pwd)
sh "$guest/build-boot-file.sh" "$work/1ST_READ.BIN" \
  "$here/main.c" "$here/play.c" "$here/sprites.c" "$here/gfx.c" "$here/sound.c" "$here/save.c" \
  "$guest/libc.c" "$here/lib.c" "$guest/sys.c"
"$PYTHON" "$here/make-data.py" "$work/data"

status=0
for file in 1ST_READ.BIN data/FONT.BIN data/TITLE.BIN; do
  if [ "$update" -eq 1 ]; then
    mkdir -p "$(dirname "$here/$file")"
    cp "$work/$file" "$here/$file"
  elif ! cmp -s "$work/$file" "$here/$file"; then
    echo "build.sh: samples/game/$file differs from a rebuild of its sources ($("$CC" -dumpfullversion) here); run build.sh --update and commit" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "build.sh: 1ST_READ.BIN ($(wc -c < "$here/1ST_READ.BIN") bytes) and data files match their sources"
exit "$status"
