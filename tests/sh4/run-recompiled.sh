#!/bin/sh
# Translates an SH-4 ELF program with dm-recomp, builds it with the kit's
# runtime and the test harness, runs it, prints what the program writes and
# exits with its exit code. Compare with qemu-sh4 in one line:
#
#   cmp <(qemu-sh4 prog.elf) <(tests/sh4/run-recompiled.sh prog.elf)
#
# The program must be statically linked below 0x80000000 (see sh4.ld) and
# use only the write and exit system calls (trapa #0x17).
#
# Environment:
#   DM_RECOMP     the translator (default: dm-recomp of build/, else on PATH)
#   CXX           the host C++ compiler (default: c++)
#   SH4_CXXFLAGS  flags for the generated code (default: -O1)
#   SH4_KEEP      a folder to keep the generated sources and program in
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 PROGRAM.elf" >&2
  exit 2
fi
elf=$1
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
flags=${SH4_CXXFLAGS:--O1}

if [ -n "${SH4_KEEP:-}" ]; then
  work=$SH4_KEEP
  rm -rf "$work/generated"
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

sh4-linux-gnu-objcopy -O binary "$elf" "$work/image.bin"
# A program whose sections lie far apart gives a flat image with a huge gap;
# nothing larger than main RAM can run, so stop before translating it.
size=$(wc -c < "$work/image.bin")
if [ "$size" -gt 16777216 ]; then
  echo "$0: $elf: flat image of $size bytes does not fit in 16 MiB of RAM (link it with tests/sh4/sh4.ld)" >&2
  exit 2
fi
"$recomp" "$work/image.bin" "$work/generated"
# The generated code is compiled without warnings: it is machine-written and
# checked by the translator's own tests.
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags -frounding-math -w -I"$root" -I"$root/kit" -o "$work/program" \
  "$root/tests/sh4/harness/sh4_harness.cpp" "$root/tests/sh4/harness/elf_image.cpp" \
  "$root"/kit/sh4/state.cpp "$root"/kit/sh4/bus.cpp "$root"/kit/sh4/mac.cpp \
  "$root"/kit/sh4/fpu_ops.cpp "$root"/kit/sh4/runner.cpp \
  "$work"/generated/*.cpp
status=0
"$work/program" "$elf" || status=$?
exit $status
