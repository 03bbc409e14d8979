#!/usr/bin/env python3
"""Translates an image holding every 16-bit word once and a few seeded random
images with the real dm-recomp, then compiles every generated file against
the kit's runtime headers alone with warnings on: every specified file, and
the fast form of the random images (whose page functions the kit's units
call, so on their own they are unused, and which call runFromNonEntry, which
each unit defines before them: declared here by a prelude), and once the
files of every word's specified text, which every translation writes the
same (the kit's part_loop.hpp declares their loop). Fails on any
compile error and on any warning outside the kinds that the fixed text of
the generated code carries by design (cases fall through into the next case;
page functions that touch no register or no memory leave r or bus unused)."""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import time

EXPECTED_WARNINGS = {"-Wimplicit-fallthrough=", "-Wunused-parameter", "-Wunused-variable"}
# The fast form holds only static page functions.
EXPECTED_FAST_WARNINGS = EXPECTED_WARNINGS | {"-Wunused-function"}
RANDOM_IMAGES = [(1, 12000), (2, 8193), (3, 3000)]


def write_image(path, words):
    with open(path, "wb") as f:
        f.write(struct.pack(f"<{len(words)}H", *words))


def read_coverage(folder):
    values = {}
    with open(os.path.join(folder, "coverage.txt"), encoding="ascii") as f:
        for line in f:
            key, value = line.strip().split("=")
            values[key] = int(value)
    return values


# What a part's unit puts before the fast form's text: the function that its
# pages call for a position without a case.
FAST_PRELUDE = """#include "sh4/image.hpp"
namespace dm::image {
void runFromNonEntry(zr::sh4::Sh4State& s, zr::sh4::Sh4Bus& bus, unsigned index, std::uint32_t alias);
}
"""


def compile_one(cxx, kit, source, prelude):
    command = [cxx, "-std=c++20", "-O0", "-Wall", "-Wextra", "-fno-diagnostics-show-caret", "-I", kit, "-c", source, "-o", source + ".o"]
    if os.path.basename(source).startswith("words"):
        command[1:1] = ["-include", os.path.join(kit, "sh4", "part_loop.hpp")]
    elif os.sep + "fast" + os.sep in source:
        command[1:1] = ["-include", prelude]
    result = subprocess.run(command, capture_output=True, text=True)
    return source, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--recomp", required=True)
    parser.add_argument("--kit", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--jobs", type=int, default=2)
    options = parser.parse_args()

    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    images = {"all_words": list(range(65536))}
    for seed, count in RANDOM_IMAGES:
        rng = random.Random(seed)
        images[f"random_{seed}"] = [rng.randrange(65536) for _ in range(count)]

    prelude = os.path.join(options.work, "fast_prelude.hpp")
    with open(prelude, "w", encoding="ascii") as f:
        f.write(FAST_PRELUDE)
    sources = []
    ok = True
    for name, words in images.items():
        image = os.path.join(options.work, name + ".bin")
        folder = os.path.join(options.work, name)
        write_image(image, words)
        result = subprocess.run([options.recomp, image, folder], capture_output=True, text=True)
        if result.returncode != 0:
            print(f"FAIL {name}: dm-recomp exited with {result.returncode}: {result.stderr}")
            ok = False
            continue
        coverage = read_coverage(folder)
        total = coverage["translated_positions"] + coverage["illegal_encodings"] + coverage["invalid_delay_slots"]
        if coverage["image_words"] != len(words) or total != len(words):
            print(f"FAIL {name}: coverage does not add up: {coverage}")
            ok = False
        print(f"{name}: {len(words)} words, {coverage}")
        sources += sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".cpp"))
        if name.startswith("random_"):
            fast = os.path.join(folder, "fast")
            skip_words = name != "random_1"
            sources += sorted(os.path.join(fast, f) for f in os.listdir(fast)
                              if f.endswith(".cpp") and not (skip_words and f.startswith("words")))

    started = time.monotonic()
    warnings = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for source, code, stderr in pool.map(lambda s: compile_one(options.cxx, options.kit, s, prelude), sources):
            if code != 0:
                print(f"FAIL {source} does not compile:\n" + "\n".join(stderr.splitlines()[:40]))
                ok = False
            allowed = EXPECTED_FAST_WARNINGS if os.sep + "fast" + os.sep in source else EXPECTED_WARNINGS
            for kind in re.findall(r"warning: .*\[(-W[^\]]+)\]", stderr):
                warnings[kind] = warnings.get(kind, 0) + 1
                if kind not in allowed:
                    print(f"FAIL {source}: unexpected warning {kind}")
                    ok = False
    elapsed = time.monotonic() - started
    print(f"compiled {len(sources)} files in {elapsed:.1f} s with {options.jobs} jobs; warnings by kind: {warnings}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
