#!/bin/sh
# Times SH-4 programs four ways side by side in one run: under qemu-sh4,
# translated by dm-recomp and built the way the kit builds the game
# (tests/sh4/build-recompiled.sh) from the translator's fast form
# ("recompiled") and from its specified files alone ("specified"), and
# compiled natively for the host.
#   mix    bench.c: CRC-32 by table, quicksort, a double matrix product,
#          single-precision particle updates
#   loops  loops.c: a bitwise CRC, an insertion sort, a small float matrix
#          product, a string copy (a taken branch every few instructions)
#   ordinary  ordinary.c: a bitwise CRC-32 over 64 KiB from an inlined LCG,
#          an insertion sort of 3000 words, 32 x 32 float matrix products
# Checks that all four print the same checksums and reports, per program,
# the median and the lowest of RUNS runs (CPU time, user + system, which a
# shared machine disturbs less than wall time; the median wall time too),
# and the speed-up of both builds of the translation over qemu-sh4 on the
# medians.
#
# Usage: bench/sh4/run-bench.sh [DM_RECOMP]
# Environment: CXX (default c++), CC (default cc), RUNS (default 5),
#              SH4_LEVEL (0, 1 or 2; default the players' level) for the units,
#              PROGRAMS (default "mix loops ordinary").
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
recomp=${1:-${DM_RECOMP:-$root/build/translator/sh4/dm-recomp}}
[ -x "$recomp" ] || { echo "$0: dm-recomp not found at $recomp (pass its path)" >&2; exit 2; }
# The script works in a temporary folder, so a relative path must be made absolute first.
DM_RECOMP=$(cd "$(dirname "$recomp")" && pwd)/$(basename "$recomp")
export DM_RECOMP
cc=${CC:-cc}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=$root/tests/sh4/programs

# seconds FILE: "median lowest" of a column of numbers
stats() {
  sort -n "$1" | awk '{ a[NR] = $1 } END { printf "%.2f %.2f", a[int((NR + 1) / 2)], a[1] }'
}

# measure NAME COMMAND...: runs COMMAND once, appends its CPU and wall
# seconds to NAME.cpu and NAME.wall and keeps its output in NAME.out
measure() {
  name=$1
  shift
  /usr/bin/time -f "%U %S %e" -o "$work/time.txt" "$@" > "$work/$name.out"
  awk '{ printf "%.2f\n", $1 + $2 }' "$work/time.txt" >> "$work/$name.cpu"
  awk '{ print $3 }' "$work/time.txt" >> "$work/$name.wall"
}

for program in ${PROGRAMS:-mix loops ordinary}; do
  case $program in
    mix) source=$root/bench/sh4/bench.c ;;
    loops) source=$root/bench/sh4/loops.c ;;
    ordinary) source=$root/bench/sh4/ordinary.c ;;
    *) echo "$0: unknown program $program" >&2; exit 2 ;;
  esac
  dir=$work/$program
  mkdir -p "$dir"
  # No fused multiply-add on either side, so that the host's results equal
  # the SH-4's bit for bit.
  sh4-linux-gnu-gcc -O2 -ffp-contract=off -fno-optimize-sibling-calls -nostdlib -ffreestanding -Wa,--noexecstack \
    -Wl,--no-warn-rwx-segments -Wl,--build-id=none -I"$programs" -T "$root/tests/sh4/sh4.ld" \
    "$root/tests/sh4/start.S" "$programs/sys.c" "$source" -lgcc -o "$dir/program.elf"
  "$cc" -O2 -ffp-contract=off -I"$programs" "$programs/sys.c" "$source" -o "$dir/native"
  start=$(date +%s.%N)
  "$root/tests/sh4/build-recompiled.sh" "$dir/program.elf" "$dir/build"
  end=$(date +%s.%N)
  FORM=specified "$root/tests/sh4/build-recompiled.sh" "$dir/program.elf" "$dir/specified"
  words=$(( $(wc -c < "$dir/build/image.bin") / 2 ))
  echo "$program: image $words words, $(ls "$dir"/build/generated/part_*.cpp | wc -l) part(s);" \
       "translated and built in $(awk "BEGIN { printf \"%.1f\", $end - $start }") s (${CXX:-c++})"

  # Interleaved, so that a change in the machine's load falls on all four.
  i=0
  while [ "$i" -lt "$runs" ]; do
    measure "$program-qemu" qemu-sh4 "$dir/program.elf"
    measure "$program-recompiled" "$dir/build/program" "$dir/program.elf"
    measure "$program-specified" "$dir/specified/program" "$dir/program.elf"
    measure "$program-native" "$dir/native"
    i=$((i + 1))
  done
  for way in recompiled specified native; do
    cmp -s "$work/$program-qemu.out" "$work/$program-$way.out" || { echo "$program: $way output differs from qemu-sh4" >&2; exit 1; }
  done
  echo "  output (identical for all four): $(tr '\n' ' ' < "$work/$program-qemu.out")"
  echo "  $runs runs each, seconds   CPU median  CPU lowest  wall median"
  for way in qemu recompiled specified native; do
    # shellcheck disable=SC2046
    set -- $(stats "$work/$program-$way.cpu")
    printf "  %-12s              %10s  %10s  %11s\n" "$way" "$1" "$2" "$(stats "$work/$program-$way.wall" | cut -d' ' -f1)"
  done
  qemu=$(stats "$work/$program-qemu.cpu" | cut -d' ' -f1)
  for way in recompiled specified; do
    median=$(stats "$work/$program-$way.cpu" | cut -d' ' -f1)
    echo "  $way is $(awk "BEGIN { printf \"%.2f\", $qemu / $median }")x as fast as qemu-sh4 (CPU medians)"
  done
done
