#!/usr/bin/env python3
"""Runs stop_path_trace built from the specified files and from the fast
form on the same image and fails unless they print the same lines, and
unless the runs took every way a block ends: stopped exactly, through a
trap or a transfer out of the part, and by a fault of the program.

    stop_path_test.py SPECIFIED FAST IMAGE
"""
import subprocess
import sys


def trace(program, image):
    result = subprocess.run([program, image], capture_output=True, text=True, timeout=240)
    if result.returncode != 0:
        sys.exit(f"FAIL {program} exited with {result.returncode}: {result.stderr.strip()}")
    return result.stdout.splitlines()


def main():
    specified_program, fast_program, image = sys.argv[1:]
    specified = trace(specified_program, image)
    fast = trace(fast_program, image)
    for number, (a, b) in enumerate(zip(specified, fast), 1):
        if a != b:
            sys.exit(f"FAIL line {number} differs:\n  specified: {a}\n  fast:      {b}")
    if len(specified) != len(fast):
        sys.exit(f"FAIL {len(specified)} lines from the specified build, {len(fast)} from the fast one")
    counts = {end: sum(f": {end} pc " in line for line in specified) for end in ("stopped", "ran", "failed")}
    errors = {}
    for line in specified:
        if ": error " in line:
            message = line.split(": error ", 1)[1].split(" at ")[0][:40]
            errors[message] = errors.get(message, 0) + 1
    print(f"{len(specified)} runs alike: {counts}; errors: {dict(sorted(errors.items(), key=lambda e: -e[1])[:8])}")
    if min(counts.values()) < 100:
        sys.exit("FAIL the runs did not take every way a block ends often enough")
    return 0


if __name__ == "__main__":
    sys.exit(main())
