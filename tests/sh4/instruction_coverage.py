#!/usr/bin/env python3
"""Lists which rows of the translator's SH-4 decoding table occur in the
code of the differential test programs.

Usage: instruction_coverage.py BUILD_FOLDER
Reads translator/sh4/opcode_table.cpp for the rows (first match wins, as in
the translator) and disassembles every tests/sh4/*/*.elf of the build folder
with sh4-linux-gnu-objdump. A row counts as covered when one of its words
appears in a text section (present in the code, which the programs run).
"""
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ROW = re.compile(r'\{0x([0-9A-Fa-f]{4}),\s*0x([0-9A-Fa-f]{4}),\s*"([^"]+)",\s*O::(\w+),\s*F::(\w+)')


def table():
    rows = []
    with open(os.path.join(ROOT, "translator/sh4/opcode_table.cpp"), encoding="utf-8") as f:
        for line in f:
            m = ROW.search(line)
            if m:
                rows.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3), m.group(5)))
    return rows


def words(elf):
    out = subprocess.run(["sh4-linux-gnu-objdump", "-d", elf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        m = re.match(r"\s*[0-9a-f]+:\s+([0-9a-f]{2}) ([0-9a-f]{2})\s+(\S+)", line)
        # Literal pools disassemble as .word and .long: data, not code.
        if m and not m.group(3).startswith("."):
            yield int(m.group(2) + m.group(1), 16)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = table()
    hits = [0] * len(rows)
    elves = sorted(glob.glob(os.path.join(sys.argv[1], "tests/sh4/*/*.elf")))
    if not elves:
        sys.exit("no test programs under " + sys.argv[1])
    for elf in elves:
        for w in words(elf):
            for i, (mask, match, _, _) in enumerate(rows):
                if w & mask == match:
                    hits[i] += 1
                    break
    missing = [(r[2], r[3], hex(r[1])) for r, h in zip(rows, hits) if not h]
    print(f"{len(rows) - len(missing)} of {len(rows)} decoding-table rows occur in {len(elves)} programs")
    for mnemonic, form, match in missing:
        print(f"  not covered: {mnemonic} ({form}, {match})")


if __name__ == "__main__":
    main()
