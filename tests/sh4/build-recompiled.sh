#!/bin/sh
# Translates an SH-4 ELF program with dm-recomp and builds it into WORK/program
# with the kit's runtime and the test harness, the way the kit builds the
# game: one unit per part with a loop per page (kit/cmake/generated_units.cmake)
# and the runtime headers precompiled, the units at -O2, the runtime at
# the kit's Release level (-O3), fpu_ops.cpp with -frounding-math.
#
# Usage: tests/sh4/build-recompiled.sh PROGRAM.elf WORK
# Environment:
#   DM_RECOMP     the translator (default: dm-recomp of build/, else on PATH)
#   CXX           the host C++ compiler (default: c++)
#   SH4_CXXFLAGS  replaces -O2 for the units (the runtime keeps -O3)
#   JOBS          units compiled at once (default 2)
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
unit_flags=${SH4_CXXFLAGS:--O2}

mkdir -p "$work"
rm -rf "$work/generated" "$work/units" "$work/obj"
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
cmake -DGENERATED="$work/generated" -DOUT="$work/units" -P "$root/kit/cmake/generated_units.cmake"

# The runtime headers (pch.hxx, written with the units), precompiled once
# for the units as the kit's build does (kit/cmake/generated.cmake); both
# GCC and Clang take the compiled header for "-include pch.hxx".
# shellcheck disable=SC2086
"$cxx" -std=c++20 $unit_flags -w -I"$root" -I"$root/kit" -x c++-header "$work/units/pch.hxx" -o "$work/units/pch.hxx.gch"

# One line per compilation: whether it takes the precompiled header, the
# compiler's flags, the source.
{
  for source in "$root"/kit/sh4/state.cpp "$root"/kit/sh4/mac.cpp "$root"/kit/sh4/runner.cpp \
                "$root"/tests/sh4/harness/sh4_harness.cpp; do
    echo "-|-O3 -DNDEBUG|$source"
  done
  echo "-|-O3 -DNDEBUG -frounding-math|$root/kit/sh4/fpu_ops.cpp"
  for source in "$work"/units/*_loop.cpp "$work"/units/run_block.cpp; do
    echo "$work/units/pch.hxx|$unit_flags -w|$source"
  done
} > "$work/compile.list"
# The generated code is compiled without warnings: it is machine-written and
# checked by the translator's own tests.
# shellcheck disable=SC2016
tr '\n' '\0' < "$work/compile.list" | xargs -0 -P "${JOBS:-2}" -I{} sh -c '
  pch=${1%%|*}; rest=${1#*|}; flags=${rest%%|*}; source=${rest#*|}
  cxx=$2; root=$3; work=$4
  if [ "$pch" = - ]; then set --; else set -- -include "$pch"; fi
  # shellcheck disable=SC2086
  exec "$cxx" -std=c++20 $flags "$@" -I"$root" -I"$root/kit" -c "$source" -o "$work/obj/$(basename "$source" .cpp).o"' sh {} "$cxx" "$root" "$work"
"$cxx" -o "$work/program" "$work"/obj/*.o
