#!/usr/bin/env python3
"""Compares the ARM7 core with qemu-arm, program by program.

Each program here (*.S, with harness.inc) runs a table of instruction
checks and dumps the registers, the flags and a scratch area after each.
It is assembled and linked with the ARM binutils, run as a Linux user
program under qemu-arm (an ARMv5 core: the checks keep to what ARMv4
does the same way) and, as a flat image, on the core through
arm7_flat_runner; the two dumps must match byte for byte.

    differential.py --runner PATH --work DIR [PROGRAM.S ...]

Exits 77 (skipped) when the ARM binutils or qemu-arm are missing.
"""
import argparse
import pathlib
import shutil
import struct
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
RECORD = 104
LOAD = 0x8000
FIELDS = [f"r{n}" for n in range(15)] + ["flags"]
TOOLS = ["arm-linux-gnueabi-as", "arm-linux-gnueabi-ld", "arm-linux-gnueabi-objcopy", "qemu-arm"]
SKIP = 77


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=120, check=False, **kwargs)


def build(source, work):
    obj = work / (source.stem + ".o")
    elf = work / (source.stem + ".elf")
    flat = work / (source.stem + ".bin")
    steps = [
        ["arm-linux-gnueabi-as", "-mcpu=arm7tdmi", "-I", str(HERE), "-o", str(obj), str(source)],
        ["arm-linux-gnueabi-ld", "--no-warn-rwx-segments", "-T", str(HERE / "flat.ld"), "-o", str(elf), str(obj)],
        ["arm-linux-gnueabi-objcopy", "-O", "binary", str(elf), str(flat)],
    ]
    for step in steps:
        result = run(step)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(step)} failed:\n{result.stderr.decode(errors='replace')}")
    return elf, flat


def case_name(image, address):
    offset = address - LOAD
    if offset < 0 or offset >= len(image):
        return f"(name at 0x{address:X} outside the image)"
    end = image.find(b"\0", offset)
    return image[offset:end if end >= 0 else len(image)].decode(errors="replace")


def differences(expected, actual):
    """The fields in which two records differ, one text each."""
    out = []
    want = struct.unpack_from("<16I", expected)
    got = struct.unpack_from("<16I", actual)
    for name, w, g in zip(FIELDS, want, got):
        if w != g:
            out.append(f"{name}: qemu 0x{w:08X}, core 0x{g:08X}")
    if expected[64:96] != actual[64:96]:
        out.append(f"scratch: qemu {expected[64:96].hex()}, core {actual[64:96].hex()}")
    return out


def compare(source, runner, work):
    elf, flat = build(source, work)
    image = flat.read_bytes()
    reference = run(["qemu-arm", "-cpu", "arm926", str(elf)])
    core = run([str(runner), str(flat), hex(LOAD)])
    problems = []
    if reference.returncode != 0:
        problems.append(f"qemu-arm exited {reference.returncode}: {reference.stderr.decode(errors='replace').strip()}")
    if core.returncode != 0:
        problems.append(f"the core's run exited {core.returncode}: {core.stderr.decode(errors='replace').strip()}")
    want, got = reference.stdout, core.stdout
    if len(want) % RECORD != 0 or len(want) == 0:
        problems.append(f"qemu-arm wrote {len(want)} bytes, not whole records")
    if len(got) != len(want):
        problems.append(f"the core wrote {len(got)} bytes, qemu-arm {len(want)}")
    shown = 0
    for index in range(min(len(want), len(got)) // RECORD):
        a = want[index * RECORD:(index + 1) * RECORD]
        b = got[index * RECORD:(index + 1) * RECORD]
        if a == b:
            continue
        shown += 1
        if shown > 20:
            problems.append("(more differences left out)")
            break
        name = case_name(image, struct.unpack_from("<I", a, 96)[0])
        flags = struct.unpack_from("<I", a, 100)[0]
        problems.append(f"{name!r} from flags 0x{flags:08X}: " + "; ".join(differences(a, b)))
    cases = len(want) // RECORD
    return cases, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("programs", nargs="*", type=pathlib.Path)
    args = parser.parse_args()
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (tools/install-deps.sh installs them)")
        return SKIP
    programs = args.programs or sorted(HERE.glob("*.S"))
    args.work.mkdir(parents=True, exist_ok=True)
    failed = False
    for source in programs:
        try:
            cases, problems = compare(source, args.runner, args.work)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            print(f"{source.name}: {error}")
            failed = True
            continue
        if problems:
            failed = True
            print(f"{source.name}: {len(problems)} problem(s) in {cases} records")
            for problem in problems:
                print(f"  {problem}")
        else:
            print(f"{source.name}: {cases} records match")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
