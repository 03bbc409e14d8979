#!/bin/sh
# Translates an SH-4 ELF program with dm-recomp and builds it into WORK/program
# with the kit's runtime and the test harness, through the kit's own
# dm_add_translated_code (kit/cmake/generated.cmake), as the game is built:
# one unit per part with a loop per page, the runtime headers precompiled,
# the translated code at the players' level, the runtime in a Release build.
#
# Usage: tests/sh4/build-recompiled.sh PROGRAM.elf WORK
# Environment:
#   DM_RECOMP     the translator (default: dm-recomp of build/, else on PATH)
#   CXX           the host C++ compiler (default: c++)
#   SH4_LEVEL     the translated code's optimisation level, 0, 1 or 2
#                 (default: the players')
#   JOBS          units compiled at once (default 2)
#   FORM          "specified" builds from the translator's specified files
#                 alone (its fast form removed), as the kit builds a
#                 translation without one; default: the fast form
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 PROGRAM.elf WORK" >&2
  exit 2
fi
elf=$1
work=$2
[ -f "$elf" ] || { echo "$0: no such file: $elf" >&2; exit 2; }

root=$(cd "$(dirname "$0")/../.." && pwd)
recomp=${DM_RECOMP:-}
if [ -z "$recomp" ]; then
  if [ -x "$root/build/translator/sh4/dm-recomp" ]; then
    recomp=$root/build/translator/sh4/dm-recomp
  else
    recomp=$(command -v dm-recomp || true)
  fi
fi
[ -n "$recomp" ] && [ -x "$recomp" ] || { echo "$0: dm-recomp not found; set DM_RECOMP" >&2; exit 2; }
cxx=${CXX:-c++}

mkdir -p "$work"
work=$(cd "$work" && pwd) # the CMake project below names it from its own folder
rm -rf "$work/generated" "$work/project" "$work/build" "$work/obj"
mkdir -p "$work/obj"
# The flat image comes from the harness's own loader (sh4-flat-image), so
# that the translator sees exactly the bytes the harness will load: the
# segments from the lowest address on, without the ELF headers' segment
# that the linker's default script puts below RAM.
for source in "$root"/tests/sh4/harness/elf_image.cpp "$root"/kit/sh4/bus.cpp "$root"/tests/sh4/harness/flat_image_main.cpp; do
  echo "$source"
done | xargs -P "${JOBS:-2}" -I{} sh -c 'exec "$1" -std=c++20 -O3 -DNDEBUG -I"$2" -I"$2/kit" -c "$3" -o "$4/obj/$(basename "$3" .cpp).o"' \
  sh "$cxx" "$root" {} "$work"
"$cxx" -o "$work/sh4-flat-image" "$work/obj/flat_image_main.o" "$work/obj/elf_image.o" "$work/obj/bus.o"
rm "$work/obj/flat_image_main.o"
"$work/sh4-flat-image" "$elf" "$work/image.bin" || exit 2
"$recomp" "$work/image.bin" "$work/generated" > /dev/null
case ${FORM:-fast} in
  fast) ;;
  specified) rm -rf "$work/generated/fast" ;;
  *) echo "$0: FORM is fast or specified, not ${FORM}" >&2; exit 2 ;;
esac

# The program: the harness, the kit's runtime and the translation.
mkdir -p "$work/project"
level_argument=
[ -n "${SH4_LEVEL:-}" ] && level_argument="LEVEL ${SH4_LEVEL}"
cat > "$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(DmRecompiledProgram LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
include("$root/kit/cmake/generated.cmake")
add_subdirectory("$root/kit/sh4" sh4)
add_executable(program "$root/tests/sh4/harness/sh4_harness.cpp" "$root/tests/sh4/harness/elf_image.cpp")
target_include_directories(program PRIVATE "$root")
dm_add_translated_code(program "$work/generated" $level_argument)
target_link_libraries(program PRIVATE zr_sh4_runtime)
CMAKE
cmake -S "$work/project" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" > "$work/configure.log" ||
  { cat "$work/configure.log" >&2; exit 2; }
ninja -C "$work/build" -j "${JOBS:-2}" program > "$work/build.log" || { cat "$work/build.log" >&2; exit 2; }
cp "$work/build/program" "$work/program"
