#!/usr/bin/env python3
"""Makes the Windows release with tools/make-release.sh (its programs built
with the tests off in BUILD), checks that its kit holds no tests and its
programs no test hooks, unpacks the zip into a fresh folder whose name holds a space and a non-ASCII
letter, and runs the unpacked dm-builder.exe under Wine: it must find the kit
and dm-recomp.exe beside itself and pass validate, stopping at the toolchain
step because the prefix has no Visual Studio.

    release_test.py --build-dir BUILD --make-release SCRIPT --make-disc PY --prefix WINEPREFIX"""
import argparse
import fnmatch
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ARGS = None
NOT_FOUND = ("build failed: Visual Studio was not found. Install Visual Studio 2022 or newer (or Build Tools) with "
             "the 'Desktop development with C++' workload.\n")


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WindowsRelease(unittest.TestCase):
    def test_unpacked_zip_runs_to_the_toolchain_step(self):
        with tempfile.TemporaryDirectory() as temp:
            packed = subprocess.run(["bash", ARGS.make_release, "--only", "windows", "--version", "test",
                                     "--windows-build", ARGS.build_dir, "--out", os.path.join(temp, "out")],
                                    capture_output=True, text=True, check=True)
            archive = packed.stdout.strip().splitlines()[-1]
            self.assertEqual(os.path.basename(archive), "Duskmere-Recompiler-test-win64.zip")

            with zipfile.ZipFile(archive) as z:
                names = set(z.namelist())
                top = "Duskmere-Recompiler-test-win64/"
                for name in ("Duskmere-Recompiler.exe", "dm-builder.exe", "dm-recomp.exe", "LEIA-ME.txt", "README.txt",
                             "kit/CMakeLists.txt"):
                    self.assertIn(top + name, names)
                self.assertNotIn(top + "chdman.exe", names)
                for license_file in [n for n in names if n.startswith(top + "kit/third_party/") and
                                     n.endswith("/LICENSE")]:
                    library = license_file.split("/")[-2]
                    self.assertIn(f"{top}licenses/{library}-LICENSE.txt", names)
                self.assertFalse([n for n in names if "/CMakeFiles/" in n or n.endswith(".obj")])
                self.assertFalse([n for n in names if fnmatch.fnmatch(n.rsplit("/", 1)[-1], "*_test.*")])
                for program in ("Duskmere-Recompiler.exe", "dm-builder.exe", "dm-recomp.exe"):
                    self.assertNotIn(b"DM_TEST_", z.read(top + program), program)
                folder = os.path.join(temp, "Jogos \u00e7\u00e3o")
                z.extractall(folder)
            unpacked = os.path.join(folder, top.rstrip("/"))
            with open(os.path.join(unpacked, "LEIA-ME.txt"), "rb") as f:
                self.assertIn(b"\r\n", f.read())

            disc = os.path.join(temp, "disc")
            subprocess.run([sys.executable, ARGS.make_disc, "--no-chd", disc], check=True, capture_output=True)
            env = dict(os.environ, WINEPREFIX=ARGS.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
            env.pop("DISPLAY", None)
            run = subprocess.run(["wine", os.path.join(unpacked, "dm-builder.exe"), "--disc",
                                  winpath(os.path.join(disc, "sample.gdi")), "--out", winpath(os.path.join(temp, "o"))],
                                 env=env, capture_output=True, timeout=300, cwd=temp)
            out = run.stdout.decode("utf-8").splitlines()
            self.assertEqual(run.returncode, 1, out)
            self.assertEqual(run.stderr.decode("utf-8").splitlines()[-1] + "\n", NOT_FOUND)
            self.assertEqual(out[:4], ["== validate", "disc: " + winpath(os.path.join(disc, "sample.gdi")),
                                       "kit: " + winpath(os.path.join(unpacked, "kit")), "== toolchain"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--build-dir", "--make-release", "--make-disc", "--prefix"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
