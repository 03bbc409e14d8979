#!/usr/bin/env python3
"""The kit's CMake project configured as the builder configures it: with the
builder's cache entries it configures cleanly (no unused-variable warning)
for the host compiler, MinGW-w64 and Clang for x86_64-w64-windows-gnu; without
DM_GENERATED_DIR, or with a folder that holds no dispatch.cpp, it fails with
one clear message. With --build, it also builds Duskmere natively and checks
that it lands at the top of the build folder."""
import argparse
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

ARGS = None


def configure(build, *extra):
    shutil.rmtree(build, ignore_errors=True)
    command = ["cmake", "-S", ARGS.kit, "-B", str(build), "-G", "Ninja",
               "-DCMAKE_MAKE_PROGRAM=" + ARGS.ninja, "-DCMAKE_BUILD_TYPE=Release",
               "-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded", "-DBUILD_TESTS=OFF", "-DBUILD_TESTING=OFF",
               "-DDM_ENABLE_VULKAN=ON", *extra]
    return subprocess.run(command, capture_output=True, text=True)


class KitProject(unittest.TestCase):
    def work(self, name):
        return Path(ARGS.work) / name

    def test_missing_generated_folder_fails_clearly(self):
        result = configure(self.work("unset"), "-DDM_PORTABLE_COMPILER=OFF")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("DM_GENERATED_DIR is not set", result.stderr)
        empty = self.work("empty-generated")
        empty.mkdir(parents=True, exist_ok=True)
        result = configure(self.work("empty"), "-DDM_PORTABLE_COMPILER=OFF", "-DDM_GENERATED_DIR=" + str(empty))
        self.assertNotEqual(result.returncode, 0)
        # CMake wraps its messages; compare with the blanks folded.
        self.assertIn("DM_GENERATED_DIR holds no dispatch.cpp: " + str(empty), " ".join(result.stderr.split()))

    def test_the_builders_entries_configure_cleanly(self):
        toolchains = {"host": ["-DDM_PORTABLE_COMPILER=OFF"]}
        for name, file in (("mingw", ARGS.mingw_toolchain), ("clang-mingw", ARGS.clang_mingw_toolchain)):
            if file:
                toolchains[name] = ["-DCMAKE_TOOLCHAIN_FILE=" + file]
        for name, entries in toolchains.items():
            with self.subTest(compiler=name):
                result = configure(self.work("configure-" + name), *entries, "-DDM_GENERATED_DIR=" + ARGS.generated)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertNotIn("CMake Warning", result.stderr)
                self.assertNotIn("not used by the project", result.stderr)

    def test_build_puts_the_program_at_the_top(self):
        if not ARGS.build:
            self.skipTest("the full build runs with --build")
        build = self.work("build")
        result = configure(build, "-DDM_PORTABLE_COMPILER=OFF", "-DDM_GENERATED_DIR=" + ARGS.generated)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = subprocess.run(["cmake", "--build", str(build), "--target", "Duskmere"], capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertTrue((build / "Duskmere").is_file())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--kit", required=True)
    parser.add_argument("--ninja", required=True)
    parser.add_argument("--generated", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--mingw-toolchain", default="")
    parser.add_argument("--clang-mingw-toolchain", default="")
    parser.add_argument("--build", action="store_true")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
