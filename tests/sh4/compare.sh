#!/bin/sh
# Runs one SH-4 test program under qemu-sh4 and as its recompiled build and
# fails unless both write the same bytes to standard output and end with the
# same exit code.
# Usage: compare.sh QEMU_SH4 PROGRAM.elf RECOMPILED_PROGRAM
set -u
qemu=$1
elf=$2
recompiled=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$qemu" "$elf" > "$work/qemu.out" 2> "$work/qemu.err"
qemu_status=$?
"$recompiled" "$elf" > "$work/recompiled.out" 2> "$work/recompiled.err"
recompiled_status=$?

failed=0
if ! cmp -s "$work/qemu.out" "$work/recompiled.out"; then
  echo "output differs (< qemu-sh4, > recompiled):"
  diff "$work/qemu.out" "$work/recompiled.out" | head -n 40
  failed=1
fi
if [ "$qemu_status" -ne "$recompiled_status" ]; then
  echo "exit codes differ: qemu-sh4 $qemu_status, recompiled $recompiled_status"
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "qemu-sh4 stderr:"; head -n 20 "$work/qemu.err"
  echo "recompiled stderr:"; head -n 20 "$work/recompiled.err"
  exit 1
fi
echo "same output ($(wc -c < "$work/qemu.out") bytes) and exit code $qemu_status"
