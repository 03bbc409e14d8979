#!/bin/sh
# Times the kit's build of the translated code for boot files of real SH-4
# code: the translator benchmark's code image (the .text of the SH-4 C
# library, libm and libgcc, repeated), cut to each size. For every size and
# compiler it translates the image with dm-recomp, configures a small CMake
# project that adds the output to a program through the kit's own
# dm_add_translated_code (kit/cmake/generated.cmake) and links it with
# the kit's runtime, builds it with Ninja and two jobs, and reports the wall
# time of the build, the CPU time (user + system) of each part's unit and the
# peak memory (maximum resident set) of each compiler process.
#
# Usage: bench/build/run.sh [DM_RECOMP] [WORK]
# Environment: SIZES (MiB, or KiB with a k: "16k" is one part; default "1 4"),
#              COMPILERS (default "clang++ g++"; a path to a script that runs
#              "zig c++" with the portable compiler's options measures Zig),
#              JOBS (default 2), BUILD_TYPE (default Release, as the builder),
#              LEVEL (0, 1 or 2: the translated code's level; default the players').
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
recomp=${1:-$root/build/translator/sh4/dm-recomp}
work=${2:-/tmp/dm-build-bench}
[ -x "$recomp" ] || { echo "$0: dm-recomp not found at $recomp (pass its path)" >&2; exit 2; }
recomp=$(cd "$(dirname "$recomp")" && pwd)/$(basename "$recomp")
jobs=${JOBS:-2}
sysroot=/usr/sh4-linux-gnu/lib

rm -rf "$work"
mkdir -p "$work"
for lib in libc.so.6 libm.so.6 libgcc_s.so.1; do
  sh4-linux-gnu-objcopy -O binary --only-section=.text "$sysroot/$lib" "$work/$lib.text"
done

# The project: the kit's runtime, its translated-code function, a main.
mkdir -p "$work/project"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(DmBuildBench LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
include("$root/kit/cmake/options.cmake")
include("$root/kit/cmake/generated.cmake")
add_subdirectory("$root/kit/sh4" sh4)
add_executable(translated main.cpp)
if(DEFINED DM_BENCH_LEVEL)
  set(level LEVEL \${DM_BENCH_LEVEL})
endif()
dm_add_translated_code(translated "\${DM_GENERATED_DIR}" \${level})
target_link_libraries(translated PRIVATE zr_sh4_runtime)
CMAKE
cat > "$work/project/main.cpp" <<'CPP'
#include "sh4/runner.hpp"
int main() {
    zr::sh4::Sh4State s;
    zr::sh4::Sh4Bus bus;
    // Linked, never run: the image is library code, not a program.
    zr::sh4::run(dm::image::runBlock, s, bus, {0x8C010000u, 2});
}
CPP
# Each compiler process runs under /usr/bin/time, which appends its source,
# CPU seconds and peak memory to the log.
cat > "$work/timed.sh" <<'SH'
#!/bin/sh
log=$DM_BENCH_LOG
source=
for a in "$@"; do case $a in *.cpp) source=$a ;; esac; done
exec /usr/bin/time -a -o "$log" -f "$source %U %S %M" "$@"
SH
chmod +x "$work/timed.sh"

for mib in ${SIZES:-1 4}; do
  case $mib in
    *k) size=$((${mib%k} * 1024)) ;;
    *) size=$((mib * 1024 * 1024)) ;;
  esac
  : > "$work/code.bin"
  while [ "$(stat -c %s "$work/code.bin")" -lt "$size" ]; do
    cat "$work/libc.so.6.text" "$work/libm.so.6.text" "$work/libgcc_s.so.1.text" >> "$work/code.bin"
  done
  truncate -s "$size" "$work/code.bin"
  rm -rf "$work/generated"
  "$recomp" "$work/code.bin" "$work/generated" > /dev/null
  parts=$(ls "$work"/generated/part_*.cpp | wc -l)
  for cxx in ${COMPILERS:-clang++ g++}; do
    name=$(basename "$cxx")
    build=$work/build-$name-$mib
    log=$work/compile-$name-$mib.log
    rm -rf "$build"
    : > "$log"
    CXX=$cxx cmake -S "$work/project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
      -DDM_GENERATED_DIR="$work/generated" -DCMAKE_CXX_COMPILER_LAUNCHER="$work/timed.sh" ${LEVEL:+-DDM_BENCH_LEVEL=$LEVEL} > "$build.configure.log"
    start=$(date +%s.%N)
    DM_BENCH_LOG=$log ninja -C "$build" -j "$jobs" translated > "$build.log"
    end=$(date +%s.%N)
    median=$(awk '$1 ~ /_unit\.cpp$/ { print $2 + $3 }' "$log" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    awk -v mib="$mib$(case $mib in *k) ;; *) echo " MiB" ;; esac)" -v cxx="$name" -v parts="$parts" -v median="$median" -v wall="$(awk "BEGIN { print $end - $start }")" '
      $1 ~ /_unit\.cpp$/ { n++; cpu = $2 + $3; sum += cpu; if (cpu > most) most = cpu; if ($4 > peak) peak = $4 }
      { if ($4 > allpeak) allpeak = $4 }
      END {
        printf "%s, %s, %d parts: build %.0f s wall (%.1f min); per part %.1f s CPU median, %.1f s mean, %.1f s most; peak memory %.0f MiB per part, %.0f MiB any compiler process\n",
               mib, cxx, parts, wall, wall / 60, median, sum / n, most, peak / 1024, allpeak / 1024
      }' "$log"
  done
done
