#!/bin/sh
# Builds the large program: its generated sources (generate.py), the boot
# file 1ST_READ.BIN for the kit (through kit/game/guest/build-boot-file.sh,
# as the sample game is built), the same work as a freestanding test program
# for qemu-sh4 and the recompiled test harness (tests/sh4: sh4.ld, start.S,
# programs/sys.c), and a GD-ROM image around the boot file (make-disc.py).
#
#   samples/large/build.sh [--size KIB] [--seed N] [--chd] OUT_DIR
#
# --size is the .text to reach, in KiB (default 1024): a first build with
# more functions than needed gives each function's size, and the second
# build takes the smallest number of functions whose .text reaches it (the
# boot file adds the read-only data, a few per cent). --seed picks the
# program (default 1); the same seed and size give the same sources, and
# with the same compiler the same boot file. OUT_DIR receives src/ (every
# source of the program), 1ST_READ.BIN (and .elf), large-test.elf, large.gdi
# with its three tracks (and large.chd with --chd) and info.txt.
set -eu

usage() {
  echo "usage: samples/large/build.sh [--size KIB] [--seed N] [--chd] OUT_DIR" >&2
  exit 2
}
size=1024
seed=1
chd=
while [ $# -gt 0 ]; do
  case $1 in
    --size) [ $# -ge 2 ] || usage; size=$2; shift 2 ;;
    --seed) [ $# -ge 2 ] || usage; seed=$2; shift 2 ;;
    --chd) chd=--chd; shift ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || usage
case $size in ''|*[!0-9]*) echo "build.sh: --size takes a whole number of KiB, not $size" >&2; exit 2 ;; esac
case $seed in ''|*[!0-9]*) echo "build.sh: --seed takes a whole number, not $seed" >&2; exit 2 ;; esac
[ "$size" -ge 16 ] || { echo "build.sh: --size must be at least 16 KiB" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
guest=$root/kit/game/guest
tests=$root/tests/sh4
CC=${SH4_CC:-sh4-linux-gnu-gcc}
for tool in "$CC" python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "build.sh: $tool not found" >&2; exit 2; }
done
mkdir -p "$1"
out=$(cd "$1" && pwd)
target=$((size * 1024))

# sources FOLDER COUNT: the program's sources for COUNT functions in FOLDER.
sources() {
  rm -rf "$1"
  python3 "$here/generate.py" --seed "$seed" --count "$2" "$1"
  cp "$here/large.h" "$here/helpers.c" "$here/driver.c" "$here/game_main.c" "$here/test_main.c" "$1/"
}
# game FOLDER OUTPUT: the boot file from the sources in FOLDER; the link
# order places the functions: the entry, the program, then the kit's helpers.
game() {
  sh "$guest/build-boot-file.sh" "$2" "$1/game_main.c" "$1/driver.c" "$1/helpers.c" "$1"/mod_*.c "$1/table.c" \
    "$guest/libc.c" "$guest/sys.c"
}

# About 470 bytes of .text per function at -O0; a fifth more than that for
# the first build, doubled until it is enough.
count=$((target * 6 / (470 * 5) + 64))
while :; do
  sources "$out/fit/src" "$count"
  game "$out/fit/src" "$out/fit/1ST_READ.BIN"
  if fitted=$(python3 "$here/generate.py" --fit "$out/fit/1ST_READ.elf" --target "$target" 2> /dev/null); then
    break
  fi
  count=$((count * 2))
done
rm -rf "$out/fit"

sources "$out/src" "$fitted"
game "$out/src" "$out/1ST_READ.BIN"
# The test program: the same work, built with the same flags as the boot
# file (build-boot-file.sh's), linked at 0x0C010000 by tests/sh4/sh4.ld.
"$CC" -m4 -ml -O0 -nostdlib -ffreestanding -fno-builtin -fno-optimize-sibling-calls \
  -fno-tree-loop-distribute-patterns -fno-math-errno -fno-asynchronous-unwind-tables \
  -Wall -Wextra -Werror -Wa,--noexecstack -I"$tests/programs" \
  -Wl,--build-id=none -Wl,--no-warn-rwx-segments -Wl,-T,"$tests/sh4.ld" \
  "$tests/start.S" "$out/src/test_main.c" "$out/src/driver.c" "$out/src/helpers.c" "$out/src"/mod_*.c \
  "$out/src/table.c" "$tests/programs/sys.c" -lgcc -o "$out/large-test.elf"
python3 "$here/make-disc.py" $chd "$out/1ST_READ.BIN" "$out"

text=$("${CC%gcc}size" -A "$out/1ST_READ.elf" | awk '$1 == ".text" { print $2 }')
boot=$(wc -c < "$out/1ST_READ.BIN")
{
  echo "seed $seed"
  echo "size_kib $size"
  echo "functions $fitted"
  echo "text $text"
  echo "boot_size $boot"
  echo "boot_sha256 $(sha256sum "$out/1ST_READ.BIN" | cut -d' ' -f1)"
  echo "compiler $("$CC" -dumpfullversion)"
} > "$out/info.txt"
echo "build.sh: $fitted functions, .text $text bytes, 1ST_READ.BIN $boot bytes; $out/large.gdi"
