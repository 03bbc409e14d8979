#!/bin/sh
# Speed and memory of dm-recomp on two 4 MiB images: random words, and real
# SH-4 code (the .text of the SH-4 C library, libm and libgcc, repeated).
# Usage: bench.sh [path/to/dm-recomp] [work folder]
# Prints the wall time, peak memory (maximum resident set) and output size
# of each run, and the output rate in MB/s.
set -eu
recomp="${1:-build-translator-release/translator/sh4/dm-recomp}"
work="${2:-/tmp/dm-recomp-bench}"
size=$((4 * 1024 * 1024))
sysroot=/usr/sh4-linux-gnu/lib

rm -rf "$work"
mkdir -p "$work"

python3 - "$work/random.bin" "$size" <<'PY'
import random, sys
rng = random.Random(20261215)
with open(sys.argv[1], "wb") as f:
    f.write(rng.randbytes(int(sys.argv[2])))
PY

for lib in libc.so.6 libm.so.6 libgcc_s.so.1; do
  sh4-linux-gnu-objcopy -O binary --only-section=.text "$sysroot/$lib" "$work/$lib.text"
done
: > "$work/code.bin"
while [ "$(stat -c %s "$work/code.bin")" -lt "$size" ]; do
  cat "$work/libc.so.6.text" "$work/libm.so.6.text" "$work/libgcc_s.so.1.text" >> "$work/code.bin"
done
truncate -s "$size" "$work/code.bin"

for image in random code; do
  out="$work/out-$image"
  /usr/bin/time -v "$recomp" "$work/$image.bin" "$out" 2> "$work/time-$image.txt"
  seconds=$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time-$image.txt" |
            awk -F: '{ if (NF == 3) print $1 * 3600 + $2 * 60 + $3; else print $1 * 60 + $2 }')
  user=$(sed -n 's/^\s*User time (seconds): //p' "$work/time-$image.txt")
  system=$(sed -n 's/^\s*System time (seconds): //p' "$work/time-$image.txt")
  peak=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time-$image.txt")
  bytes=$(du -sb "$out" | cut -f1)
  files=$(ls "$out" | wc -l)
  echo "$image: image $size bytes; output $bytes bytes in $files files; wall $seconds s (user $user s, system $system s);" \
       "peak memory $peak KiB; $(awk -v b="$bytes" -v s="$seconds" 'BEGIN { if (s > 0) printf "%.0f MB/s", b / s / 1e6; else print "too fast to time" }')"
  cat "$out/coverage.txt" | tr '\n' ' '
  echo
  rm -rf "$out"
done
