#!/usr/bin/env python3
"""Makes the Linux package with tools/make-release.sh (building dm-builder and
dm-recomp with the tests off in RELEASE_BUILD), unpacks it and checks what a
player gets: a kit without the kit's tests, programs without the test hooks
(no DM_TEST_ name in their bytes, and a run that the hooks' variables do not
change), and that a build folder with the tests is refused.

    release_test.py --make-release SCRIPT --release-build DIR --test-build DIR --disc GDI --standin-kit DIR"""
import argparse
import fnmatch
import os
import subprocess
import sys
import tarfile
import tempfile
import unittest

ARGS = None
PACKAGE = "Duskmere-Recompiler-test-linux-x86_64"


class LinuxPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp_holder = tempfile.TemporaryDirectory()
        cls.temp = cls.temp_holder.name
        packed = subprocess.run(["bash", ARGS.make_release, "--only", "linux", "--version", "test",
                                 "--linux-build", ARGS.release_build, "--out", os.path.join(cls.temp, "out")],
                                capture_output=True, text=True)
        if packed.returncode != 0:
            cls.temp_holder.cleanup()
            raise AssertionError("make-release.sh failed:\n" + packed.stdout[-4000:] + packed.stderr[-4000:])
        archive = packed.stdout.strip().splitlines()[-1]
        assert os.path.basename(archive) == PACKAGE + ".tar.gz", archive
        with tarfile.open(archive) as tar:
            tar.extractall(cls.temp, filter="tar")
        cls.unpacked = os.path.join(cls.temp, PACKAGE)

    @classmethod
    def tearDownClass(cls):
        cls.temp_holder.cleanup()

    def test_kit_holds_no_tests(self):
        kit = os.path.join(self.unpacked, "kit")
        self.assertTrue(os.path.isfile(os.path.join(kit, "CMakeLists.txt")))
        self.assertTrue(os.path.isfile(os.path.join(kit, "sh4", "runner.cpp")))
        tests = [os.path.relpath(os.path.join(folder, name), kit)
                 for folder, _, names in os.walk(kit) for name in names if fnmatch.fnmatch(name, "*_test.*")]
        self.assertEqual(tests, [])

    def test_programs_hold_no_test_hooks(self):
        for program in ("dm-builder", "dm-recomp"):
            with self.subTest(program=program):
                with open(os.path.join(self.unpacked, program), "rb") as f:
                    self.assertNotIn(b"DM_TEST_", f.read())

    def test_builder_ignores_the_test_variables(self):
        # In a build with the tests, a one-second verify limit fails this
        # three-second game and the pause point holds the install forever.
        work = os.path.join(self.temp, "run")
        paused = os.path.join(work, "paused")
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"), DM_STANDIN_GAME="late",
                   DM_TEST_VERIFY_SECONDS="1", DM_TEST_PAUSE_AT="install-carried", DM_TEST_PAUSE_FILE=paused)
        run = subprocess.run([os.path.join(self.unpacked, "dm-builder"), "--disc", ARGS.disc,
                              "--out", os.path.join(work, "out"), "--kit", ARGS.standin_kit],
                             capture_output=True, text=True, env=env, timeout=300)
        self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)
        self.assertTrue(run.stdout.endswith("\nok\n"), run.stdout)
        self.assertIn("== verify", run.stdout)
        self.assertFalse(os.path.exists(paused))

    def test_a_build_folder_with_tests_is_refused(self):
        refused = subprocess.run(["bash", ARGS.make_release, "--only", "linux", "--no-build", "--version", "test",
                                  "--linux-build", ARGS.test_build, "--out", os.path.join(self.temp, "refused")],
                                 capture_output=True, text=True)
        self.assertEqual(refused.returncode, 1)
        self.assertEqual(refused.stdout, "")
        self.assertEqual(refused.stderr.splitlines(),
                         [f"make-release.sh: {ARGS.test_build} is built with the tests (DM_BUILD_TESTS=ON); "
                          "a release needs -DDM_BUILD_TESTS=OFF"])
        self.assertFalse(os.path.exists(os.path.join(self.temp, "refused", PACKAGE + ".tar.gz")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--make-release", "--release-build", "--test-build", "--disc", "--standin-kit"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
