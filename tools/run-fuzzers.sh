#!/bin/sh
# Builds the disc reader's two libFuzzer targets with clang (AddressSanitizer
# on) and runs each for SECONDS seconds (default 60):
#   gdi_fuzz    the .gdi table parser and the reads of the tables it accepts
#   index_fuzz  the ISO 9660 walk (buildDiscIndex) over a disc in memory
# Seeds come from real discs made with genisoimage. Work goes to
# build-fuzz/ in the repository (or $DM_FUZZ_DIR); a crash leaves its input
# there and makes the script fail.
#   tools/run-fuzzers.sh [SECONDS]
set -eu
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${DM_FUZZ_DIR:-$root/build-fuzz}"
mkdir -p "$work/gdi-corpus" "$work/index-corpus" "$work/objects"

cxx="${CXX_FUZZ:-clang++}"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I$root"
sources="disc_drive disc_index disc_platform disc_platform_posix gdi_disc iso9660 sha256 sha256_x86"
objects=""
for s in $sources; do
  $cxx $flags -c "$root/builder/disc/$s.cpp" -o "$work/objects/$s.o"
  objects="$objects $work/objects/$s.o"
done
$cxx $flags -c "$root/builder/port/text_encoding.cpp" -o "$work/objects/text_encoding.o"
objects="$objects $work/objects/text_encoding.o"
for target in gdi_fuzz index_fuzz; do
  $cxx $flags -fsanitize=fuzzer "$root/builder/disc/fuzz/$target.cpp" $objects -o "$work/$target"
done

# Seeds: tables as make-gdi.py writes them, and the descriptor area and
# directories of a real ISO 9660 image.
printf '3\n1 0 4 2352 t1.bin 0\n2 450 0 2352 t2.raw 0\n3 45000 4 2048 t3.bin 0\n' > "$work/gdi-corpus/seed1"
printf '2\r\n1 0 4 2048 "a b.bin" 0\r\n2 44999 4 2352 t1.bin 2352\r\n' > "$work/gdi-corpus/seed2"
seed="$work/seed-files"
rm -rf "$seed" && mkdir -p "$seed/SUB/DEEP"
printf 'HELLO' > "$seed/A"; printf 'x' > "$seed/SUB/B.TXT"; : > "$seed/SUB/DEEP/EMPTY"
genisoimage -quiet -J -C 0,45000 -o "$work/seed.iso" "$seed" 2>/dev/null
dd if="$work/seed.iso" of="$work/index-corpus/seed1" bs=2048 skip=16 count=16 status=none

status=0
"$work/gdi_fuzz" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$work/gdi-" \
  "$work/gdi-corpus" || status=1
"$work/index_fuzz" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$work/index-" \
  "$work/index-corpus" || status=1
exit $status
