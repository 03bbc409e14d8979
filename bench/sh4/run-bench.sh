#!/bin/sh
# Times one compute-heavy SH-4 program (bench.c: CRC-32, sorting, a double
# matrix product, single-precision particle updates) three ways in one run:
# under qemu-sh4, translated by dm-recomp and built with the kit runtime,
# and compiled natively for the host. Checks that all three print the same
# checksums, reports the best of RUNS wall-clock times for each, and how long
# the host compiler takes for the generated sources.
#
# Usage: bench/sh4/run-bench.sh [DM_RECOMP]
# Environment: CXX (default c++), CC (default cc), RUNS (default 5),
#              BENCH_CXXFLAGS (default -O2) for the generated code.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
recomp=${1:-${DM_RECOMP:-$root/build/translator/sh4/dm-recomp}}
[ -x "$recomp" ] || { echo "$0: dm-recomp not found at $recomp (pass its path)" >&2; exit 2; }
# The script works in a temporary folder, so a relative path must be made absolute first.
recomp=$(cd "$(dirname "$recomp")" && pwd)/$(basename "$recomp")
cxx=${CXX:-c++}
cc=${CC:-cc}
runs=${RUNS:-5}
flags=${BENCH_CXXFLAGS:--O2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=$root/tests/sh4/programs

# No fused multiply-add on either side, so that the host's results equal the
# SH-4's bit for bit.
sh4-linux-gnu-gcc -O2 -ffp-contract=off -fno-optimize-sibling-calls -nostdlib -ffreestanding -Wa,--noexecstack \
  -Wl,--no-warn-rwx-segments -Wl,--build-id=none -I"$programs" -T "$root/tests/sh4/sh4.ld" \
  "$root/tests/sh4/start.S" "$programs/sys.c" "$root/bench/sh4/bench.c" -lgcc -o "$work/bench.elf"
"$cc" -O2 -ffp-contract=off -I"$programs" "$programs/sys.c" "$root/bench/sh4/bench.c" -o "$work/bench.native"

cd "$work"
sh4-linux-gnu-objcopy -O binary "$work/bench.elf" "$work/image.bin"
"$recomp" "$work/image.bin" "$work/generated"
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags -I"$root" -I"$root/kit" -c \
  "$root/tests/sh4/harness/sh4_harness.cpp" "$root/tests/sh4/harness/elf_image.cpp" \
  "$root"/kit/sh4/state.cpp "$root"/kit/sh4/bus.cpp "$root"/kit/sh4/mac.cpp \
  "$root"/kit/sh4/runner.cpp
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags -frounding-math -I"$root" -I"$root/kit" -c "$root"/kit/sh4/fpu_ops.cpp
start=$(date +%s.%N)
for source in "$work"/generated/*.cpp; do
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 $flags -w -I"$root/kit" -c "$source" -o "$work/$(basename "$source" .cpp).o"
done
end=$(date +%s.%N)
# shellcheck disable=SC2086
"$cxx" $flags -o "$work/bench.recompiled" "$work"/*.o
words=$(( $(wc -c < "$work/image.bin") / 2 ))
echo "image: $words words; generated sources: $(ls "$work"/generated/*.cpp | wc -l) files, $(cat "$work"/generated/*.cpp | wc -c) bytes"
echo "compile of generated sources ($cxx $flags): $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"

best() {
  best_time=
  i=0
  while [ "$i" -lt "$runs" ]; do
    s=$(date +%s.%N)
    "$@" > "$work/out.txt"
    e=$(date +%s.%N)
    t=$(awk "BEGIN { printf \"%.3f\", $e - $s }")
    if [ -z "$best_time" ] || awk "BEGIN { exit !($t < $best_time) }"; then best_time=$t; fi
    i=$((i + 1))
  done
  echo "$best_time"
}

qemu_time=$(best qemu-sh4 "$work/bench.elf"); cp "$work/out.txt" "$work/qemu.txt"
recompiled_time=$(best "$work/bench.recompiled" "$work/bench.elf"); cp "$work/out.txt" "$work/recompiled.txt"
native_time=$(best "$work/bench.native"); cp "$work/out.txt" "$work/native.txt"
cmp -s "$work/qemu.txt" "$work/recompiled.txt" || { echo "recompiled output differs from qemu-sh4" >&2; exit 1; }
cmp -s "$work/qemu.txt" "$work/native.txt" || { echo "native output differs from qemu-sh4" >&2; exit 1; }
echo "output (identical for all three):"
sed 's/^/  /' "$work/qemu.txt"
echo "best of $runs runs, wall clock:"
echo "  qemu-sh4    $qemu_time s"
echo "  recompiled  $recompiled_time s  ($(awk "BEGIN { printf \"%.2f\", $qemu_time / $recompiled_time }")x faster than qemu-sh4)"
echo "  native      $native_time s"
