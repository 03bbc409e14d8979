#!/bin/sh
# Translates an SH-4 ELF program with dm-recomp, builds it with the kit's
# runtime and the test harness, runs it, prints what the program writes and
# exits with its exit code. Compare with qemu-sh4 in one line:
#
#   cmp <(qemu-sh4 prog.elf) <(tests/sh4/run-recompiled.sh prog.elf)
#
# It takes what sh4-linux-gnu-gcc makes of a freestanding program
# (-nostdlib, libgcc linked) linked into RAM, either with the toolchain's
# own script and -Wl,-Ttext=0x0C010000 or with tests/sh4/sh4.ld: the ELF
# headers' segment that the default script puts below RAM is skipped. Its
# system calls go through any of trapa #0x10 to #0x17, as the kernel takes
# them; write, exit and exit_group are served, and any other call ends the
# run with a line naming its number.
#
# The program is built the way the kit builds the game (build-recompiled.sh:
# same units, loops and flags), so its speed is what a player gets.
#
# Environment:
#   DM_RECOMP     the translator (default: dm-recomp of build/, else on PATH)
#   CXX           the host C++ compiler (default: c++)
#   SH4_LEVEL     the generated code's optimisation level (default: the players')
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
