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
OBJCOPY=${SH4_OBJCOPY:-sh4-linux-gnu-objcopy}
PYTHON=${PYTHON:-python3}
for tool in "$CC" "$OBJCOPY" "$PYTHON"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "build.sh: $tool not found" >&2; exit 2; }
done

# -m4 code keeps FPSCR.PR = 1 between float operations (start.S sets it).
# -O0: at -O1 and above GCC 12's SH-specific T-bit pass (sh_treg_combine,
# which no option turns off) drops some compare instructions before
# conditional branches; memcpy's "n >> 2 == 0" test, for one, vanished and
# the branch used a stale T bit. Sibling-call optimisation stays off (the
# same compiler miscompiles loops made from tail calls) and no loop may turn
# into a call of memset or memcpy, which are themselves such loops here.
CFLAGS="-m4 -ml -O0 -nostdlib -ffreestanding -fno-builtin -fno-optimize-sibling-calls
  -fno-tree-loop-distribute-patterns -fno-math-errno -fno-asynchronous-unwind-tables
  -Wall -Wextra -Werror -Wa,--noexecstack"
LDFLAGS="-Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wl,-T,$here/sh4.ld"
SOURCES="start.S main.c play.c sprites.c gfx.c sound.c save.c lib.c sys.c"

(
  cd "$here"
  # shellcheck disable=SC2086 # the flag lists are meant to split
  "$CC" $CFLAGS $LDFLAGS $SOURCES -lgcc -o "$work/mothmere.elf"
)
"$OBJCOPY" -O binary "$work/mothmere.elf" "$work/1ST_READ.BIN"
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
