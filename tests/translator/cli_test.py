#!/usr/bin/env python3
"""Drives the real dm-recomp binary: command-line and image errors with their
exact messages and exit codes, and a complete run compared with golden files."""
import argparse
import os
import shutil
import subprocess
import sys

USAGE = "usage: dm-recomp INPUT_BINARY NEW_OUTPUT_DIRECTORY\n"
BAD_IMAGE = "expected a nonempty image of whole little-endian SH-4 words\n"
failures = []


def run(args, launcher):
    result = subprocess.run(launcher + args, capture_output=True)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")
        print(f"FAIL {name}: {detail}")
    else:
        print(f"ok   {name}")


def expect_failure(name, launcher, args, message=None, contains=(), output=None):
    code, out, err = run(args, launcher)
    check(f"{name} exits with 1", code == 1, f"exit code {code}")
    check(f"{name} writes nothing to stdout", out == "", repr(out))
    if message is not None:
        check(f"{name} message", err == message, repr(err))
    for text in contains:
        check(f"{name} message names {text!r}", text in err, repr(err))
    check(f"{name} message is one line", err.count("\n") == 1 and err.endswith("\n"), repr(err))
    if output is not None:
        check(f"{name} leaves no coverage.txt", not os.path.exists(os.path.join(output, "coverage.txt")))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--recomp", required=True)
    parser.add_argument("--golden", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--emulator", default="")
    options = parser.parse_args()
    launcher = ([options.emulator] if options.emulator else []) + [options.recomp]

    work = options.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    good = write(os.path.join(work, "good.bin"), bytes([0x05, 0xE1, 0x0B, 0x00, 0x09, 0x00]))
    out = os.path.join(work, "out")

    expect_failure("no arguments", launcher, [], USAGE)
    expect_failure("one argument", launcher, [good], USAGE)
    expect_failure("three arguments", launcher, [good, out, os.path.join(work, "x")], USAGE, output=out)
    for name, data in [("empty image", b""), ("one-byte image", b"\x09"), ("odd image", b"\x09\x00\x0b")]:
        expect_failure(name, launcher, [write(os.path.join(work, "bad.bin"), data), out], BAD_IMAGE)
        check(f"{name} creates no folder", not os.path.exists(out))
    expect_failure("missing image", launcher, [os.path.join(work, "missing.bin"), out], BAD_IMAGE)

    existing = os.path.join(work, "existing")
    os.makedirs(existing)
    write(os.path.join(existing, "keep.txt"), b"keep")
    expect_failure("existing folder", launcher, [good, existing], "expected a new output directory\n", output=existing)
    check("existing folder untouched", os.listdir(existing) == ["keep.txt"], str(os.listdir(existing)))
    expect_failure("bad image before existing folder", launcher, [os.path.join(work, "bad.bin"), existing], BAD_IMAGE)

    orphan = os.path.join(work, "no-parent", "out")
    expect_failure("missing parent", launcher, [good, orphan], contains=("create_directory", "no-parent"))
    check("missing parent creates nothing", not os.path.exists(os.path.dirname(orphan)))

    code, stdout, stderr = run([good, out], launcher)
    check("three-word image succeeds", code == 0 and stdout == "" and stderr == "", f"{code} {stdout!r} {stderr!r}")
    for name in ["part_0.cpp", "dispatch.cpp", "dynamic.tsv", "coverage.txt"]:
        with open(os.path.join(out, name), "rb") as produced, open(os.path.join(options.golden, "three_words", name), "rb") as golden:
            check(f"three-word image {name} matches", produced.read() == golden.read())
    check("no coverage.pending left", not os.path.exists(os.path.join(out, "coverage.pending")))
    check("nothing else written", sorted(os.listdir(out)) == ["coverage.txt", "dispatch.cpp", "dynamic.tsv", "fast", "part_0.cpp"],
          str(os.listdir(out)))
    words = ["words.cpp"] + [f"words_{high}.cpp" for high in range(16)]
    check("the fast form beside it", sorted(os.listdir(os.path.join(out, "fast"))) == sorted(["form.txt", "part_0.cpp"] + words),
          str(os.listdir(os.path.join(out, "fast"))))

    # The edge cases of the layout, from the real program: one word, and
    # 8193 words, whose second part holds page 64 of one position.
    header = ('#include "sh4/image.hpp"\n#include "sh4/mac.hpp"\n#include "sh4/fpu_ops.hpp"\n#include <stdexcept>\n'
              'namespace dm::image {\nusing namespace zr::sh4;\n')
    params = "(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop)"
    for words, part, page, offset, end in [(1, 0, 0, 0, 2), (8193, 1, 64, 16384, 16386)]:
        image = write(os.path.join(work, f"nops_{words}.bin"), b"\x09\x00" * words)
        folder = os.path.join(work, f"nops_{words}")
        code, _, stderr = run([image, folder], launcher)
        check(f"{words} words translate", code == 0, f"{code} {stderr!r}")
        expected = (header + f"static void page_{page}{params} {{\nauto& r = s.r; bool t = s.t();\nswitch (index % 128) {{\n"
                    f"case 0: {{\nif (stop == {offset}u) {{ s.pc = (alias + {hex(offset)}u); s.set_t(t); return; }}\n}}\n"
                    f"}}\ns.pc = alias + {hex(end)}u; s.set_t(t);\n}}\n"
                    f"void part_{part}{params} {{\nswitch(index / 128) {{\ncase {page}: return page_{page}(s,bus,index,alias,stop);\n}}\n}}\n}}\n")
        with open(os.path.join(folder, f"part_{part}.cpp"), encoding="ascii") as f:
            produced = f.read()
        check(f"{words} words: part_{part}.cpp", produced == expected, produced[-400:])

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
