#!/bin/sh
# Runs one recompiled SH-4 test program and fails unless it writes exactly
# the expected text and exits with 0. For instructions that qemu-sh4 cannot
# judge; the expected file follows the SH-4 manual's definitions.
# Usage: expect.sh EXPECTED_FILE PROGRAM.elf RECOMPILED_PROGRAM
set -u
expected=$1
elf=$2
recompiled=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$recompiled" "$elf" > "$work/out" 2> "$work/err"
status=$?
if ! cmp -s "$expected" "$work/out" || [ "$status" -ne 0 ]; then
  echo "expected (<) and recompiled (>) differ, exit code $status:"
  diff "$expected" "$work/out"
  cat "$work/err"
  exit 1
fi
echo "output as expected ($(wc -l < "$expected") lines)"
