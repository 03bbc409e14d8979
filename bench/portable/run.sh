#!/bin/sh
# The sample disc's first build with the portable compiler against the
# system compiler: wall time of dm-builder from an empty user cache, three
# ways in turn:
#   system      the compiler on PATH (--compilador-portatil not given)
#   zig-cold    the portable compiler, with Zig's own cache empty (its first
#               use on a machine: Zig builds its C and C++ libraries first)
#   zig-warm    the portable compiler again, Zig's cache kept from zig-cold
# The compiler folder is laid out ready (a real Zig from
# tools/fetch-test-zig.sh, this machine's CMake and Ninja, the toolchain file
# the builder writes), so no download is timed: only configure and compile.
# Then one 16 KiB part of real SH-4 code compiled by "zig c++" with the
# portable compiler's options against clang++, through bench/build/run.sh
# (the kit's own build of translated code, at its flags).
#
# Usage: bench/portable/run.sh BUILD ZIG_FOLDER [ROUNDS]
#   BUILD       a native build tree with tests (dm-builder, dm-recomp, the
#               sample disc and the portable_toolchain_text helper)
#   ZIG_FOLDER  the folder fetch-test-zig.sh filled (ZIG_FOLDER/zig/zig)
#   ROUNDS      rounds of the three (default 1)
set -eu
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD ZIG_FOLDER [ROUNDS]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
zig=$(cd "$2" && pwd)/zig
rounds=${3:-1}
[ -x "$zig/zig" ] || { echo "$0: no zig in $zig" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The compiler folder, complete as the builder would leave it.
label=zig-0.13.0-cmake-3.30.5-ninja-1.12.1
folder=$work/compiler/compilador/$label
mkdir -p "$folder/zig" "$folder/cmake/bin" "$folder/bin"
for entry in "$zig"/*; do ln -s "$entry" "$folder/zig/"; done
printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v cmake)" > "$folder/cmake/bin/cmake"
ln -s "$(command -v ninja)" "$folder/ninja"
for tool in ar ranlib; do
  printf '#!/bin/sh\nexec "$(dirname "$0")/../zig/zig" %s "$@"\n' "$tool" > "$folder/bin/dm-$tool"
done
chmod +x "$folder/cmake/bin/cmake" "$folder/bin/dm-ar" "$folder/bin/dm-ranlib"
"$build/builder/toolchain/portable_toolchain_text" linux "$folder"
echo "$label" > "$folder/VERSAO.txt"

# once NAME [dm-builder options]: one first build into a new output folder
# with an empty user cache; prints NAME and the wall seconds.
once() {
  name=$1
  shift
  rm -rf "$work/out" "$work/cache"
  start=$(date +%s.%N)
  if ! XDG_CACHE_HOME=$work/cache DM_BUILDER_CACHE=$work/compiler ZIG_GLOBAL_CACHE_DIR=$work/zig-cache \
      ZIG_LOCAL_CACHE_DIR=$work/zig-cache \
      "$build/console/dm-builder" --disc "$build/samples/sample.gdi" --out "$work/out" --kit "$root/kit" \
      --recomp "$build/translator/sh4/dm-recomp" "$@" > "$work/$name.log" 2>&1; then
    echo "$name failed; its last lines:" >&2
    tail -n 20 "$work/$name.log" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  compile=$(awk '/^== compile/ { c = 1; next } /^== / { c = 0 } c && /^\[[0-9]+\/[0-9]+\]/ { n++ } END { print n + 0 }' "$work/$name.log")
  printf "%-9s %6.1f s wall (%s compile steps)\n" "$name" "$(awk "BEGIN { print $end - $start }")" "$compile"
}

echo "the sample disc's first build, empty user cache (wall seconds)"
for _ in $(seq "$rounds"); do
  once system
  rm -rf "$work/zig-cache"
  once zig-cold --compilador-portatil
  once zig-warm --compilador-portatil
done

# One part: zig c++ as the toolchain file calls it, against clang++.
printf '#!/bin/sh\nexec "%s" c++ -target x86_64-linux-gnu -mcpu=baseline -g0 "$@"\n' "$zig/zig" > "$work/zig-c++"
chmod +x "$work/zig-c++"
echo
echo "one 16 KiB part, the kit's build of translated code (Zig's cache warm)"
ZIG_GLOBAL_CACHE_DIR=$work/zig-cache ZIG_LOCAL_CACHE_DIR=$work/zig-cache SIZES=16k \
  COMPILERS="clang++ $work/zig-c++" "$root/bench/build/run.sh" "$build/translator/sh4/dm-recomp" "$work/part"
