#!/bin/sh
# Builds one SH-4 test program the way players' games are built
# (build-recompiled.sh, with CXX, FORM and DM_RECOMP from the environment)
# into WORK, then compares it with qemu-sh4 (compare.sh).
# Usage: compare-built.sh QEMU_SH4 PROGRAM.elf WORK
set -eu
here=$(cd "$(dirname "$0")" && pwd)
JOBS=${JOBS:-2} sh "$here/build-recompiled.sh" "$2" "$3" > /dev/null
exec sh "$here/compare.sh" "$1" "$2" "$3/program"
