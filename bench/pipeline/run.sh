#!/bin/sh
# Runs dm-builder on a disc image twice into one output folder and prints the
# wall time of each step of each run, taken from the "== <step>" lines of its
# log output, and how long the second run (which reuses the work folder, the
# translation and the CMake build folder) takes against the first.
#
# Usage: bench/pipeline/run.sh DM_BUILDER DISC [OUT]
#   DM_BUILDER  the console builder (for example build/console/dm-builder)
#   DISC        a .gdi or .chd image of the disc
#   OUT         the output folder (default: a new temporary folder, removed
#               at the end); an existing one is emptied first
# Other options for dm-builder (--kit, --recomp, --chdman, ...) go in
# DM_BUILDER_ARGS.
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 DM_BUILDER DISC [OUT]" >&2
  exit 2
fi
builder=$1
disc=$2
[ -x "$builder" ] || { echo "$0: not an executable: $builder" >&2; exit 2; }
[ -f "$disc" ] || { echo "$0: no such disc image: $disc" >&2; exit 2; }
if [ $# -eq 3 ]; then
  out=$3
  rm -rf "$out"
  mkdir -p "$out"
  keep=
else
  out=$(mktemp -d)
  keep=no
fi
logs=$(mktemp -d)
cleanup() {
  rm -rf "$logs"
  if [ "$keep" = no ]; then rm -rf "$out"; fi
}
trap cleanup EXIT

# run N: runs the builder once; every output line goes to run-N.log with the
# seconds since the start in front.
# A failed run is told by its missing "== done" line (the pipe's status is
# that of the time-stamping reader).
run() {
  # shellcheck disable=SC2086
  "$builder" --disc "$disc" --out "$out" ${DM_BUILDER_ARGS:-} 2>&1 | python3 -u -c '
import sys, time
start = time.monotonic()
for line in sys.stdin:
    sys.stdout.write("%.3f %s" % (time.monotonic() - start, line))
sys.stdout.write("%.3f == (end)\n" % (time.monotonic() - start))
' > "$logs/run-$1.log"
  if ! grep -q "== done" "$logs/run-$1.log"; then
    echo "run $1 did not finish; its last lines:" >&2
    tail -n 20 "$logs/run-$1.log" >&2
    exit 1
  fi
}

run 1
run 2
# The step lines of both runs side by side: each step lasts from its own
# "== " line to the next one.
for n in 1 2; do
  awk '$2 == "==" { if (step != "") print step, $1 - at; step = $3; at = $1 }' "$logs/run-$n.log" > "$logs/steps-$n.txt"
done
echo "step          first run  second run   (seconds, wall)"
awk 'NR == FNR { second[$1] = $2; next } { printf "%-12s %10.1f %11.1f\n", $1, $2, second[$1] }' \
  "$logs/steps-2.txt" "$logs/steps-1.txt"
first=$(awk '$2 == "==" { t = $1 } END { print t }' "$logs/run-1.log")
second=$(awk '$2 == "==" { t = $1 } END { print t }' "$logs/run-2.log")
printf "%-12s %10.1f %11.1f\n" total "$first" "$second"
echo "second run: $(awk "BEGIN { printf \"%.1f\", 100 * $second / $first }") % of the first (goal: at most 15 %)"
