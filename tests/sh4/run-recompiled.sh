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
# The program is built the way the kit builds the game (build-recompiled.sh:
# same units, loops and flags), so its speed is what a player gets.
#
# Environment:
#   DM_RECOMP     the translator (default: dm-recomp of build/, else on PATH)
#   CXX           the host C++ compiler (default: c++)
#   SH4_CXXFLAGS  flags for the generated code (default: -O2, as the kit)
#   SH4_KEEP      a folder to keep the generated sources and program in
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 PROGRAM.elf" >&2
  exit 2
fi
elf=$1
[ -f "$elf" ] || { echo "$0: no such file: $elf" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${SH4_KEEP:-}" ]; then
  work=$SH4_KEEP
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
"$here/build-recompiled.sh" "$elf" "$work"
status=0
"$work/program" "$elf" || status=$?
exit $status
