#!/bin/sh
# Measures the disc reader against the system's tools on 1 GiB of data:
#   - sha256File against sha256sum on the same 1 GiB file;
#   - extractDiscFiles (with buildDiscIndex) on a disc holding one 1 GiB
#     file against cp of its track file, for 2352-byte and 2048-byte tracks.
# Each is run after a warm-up read, so all work from the page cache. The big
# files go to $DM_BENCH_DIR (default: a folder under /tmp) and are deleted
# at the end.
#   bench/disc/run.sh [BUILD_DIR]   (default: build-bench, configured here)
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
work="${DM_BENCH_DIR:-$(mktemp -d /tmp/dm-disc-bench.XXXXXX)}"
trap 'rm -rf "$work"' EXIT

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target disc_bench -- -j2 >/dev/null
bench="$build/builder/disc/disc_bench"

seconds() { # runs a command, prints its wall time in seconds
  start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
  awk "BEGIN { printf \"%.3f\", $end - $start }"
}
rate() { awk "BEGIN { printf \"%s: 1073741824 bytes in %.3f s, %.0f MiB/s\\n\", \"$1\", $2, 1024 / $2 }"; }

echo "== SHA-256 of 1 GiB"
head -c 1073741824 /dev/urandom > "$work/big.bin"
cat "$work/big.bin" > /dev/null
t=$(seconds sha256sum "$work/big.bin"); rate "sha256sum" "$t"
"$bench" sha "$work/big.bin"
"$bench" sha "$work/big.bin" portable
echo "sha256sum: $(sha256sum "$work/big.bin" | cut -c1-64)"

echo "== Extraction of a 1 GiB file"
mkdir -p "$work/files"
mv "$work/big.bin" "$work/files/BIG.BIN"
head -c 32768 /dev/zero > "$work/bootstrap.bin"
for size in 2352 2048; do
  python3 "$root/tools/make-gdi.py" --sector-size $size "$work/files" "$work/bootstrap.bin" "$work/disc$size"
  track="$work/disc$size/track03.bin"
  cat "$track" > /dev/null
  t=$(seconds cp "$track" "$work/copy.bin")
  echo "cp of the $size-byte track file ($(stat -c %s "$track") bytes): $t s"
  rm -f "$work/copy.bin"
  "$bench" extract "$work/disc$size/disc.gdi" "$work/out$size"
  cmp "$work/files/BIG.BIN" "$work/out$size/BIG.BIN" && echo "extracted file matches"
  rm -rf "$work/out$size" "$work/disc$size"
done
