#!/usr/bin/env python3
"""Drives the real dm-builder program: command-line texts, exit codes and the
two output modes.

    dm_builder_test.py PATH/TO/dm-builder              native program
    dm_builder_test.py --wine PATH/TO/dm-builder.exe   Windows program under
        tools/wine-run.sh: the command-line texts and a non-ASCII path"""
import os
import subprocess
import sys
import tempfile
import unittest

BUILDER = None
LAUNCHER = []
EXE = ".exe" if os.name == "nt" else ""

SHORT_USAGE = "usage: dm-builder --disc DISC.(gdi|chd) --out FOLDER\n"
LONG_USAGE = ("usage: dm-builder --disc DISC.(gdi|chd) --out FOLDER [--saves-portatil | --saves-documentos]\n"
              "                  [--compilador-portatil] [--progresso-launcher] [--kit DIR] [--recomp EXE] [--chdman EXE]\n")


def run(*args, cwd=None):
    done = subprocess.run([*LAUNCHER, BUILDER, *args], capture_output=True, text=True, cwd=cwd, timeout=120,
                          encoding="utf-8")
    return done.returncode, done.stdout, done.stderr


class CommandLine(unittest.TestCase):
    def test_refused_command_lines(self):
        cases = [
            ([], SHORT_USAGE),
            (["--out", "o", "--disc"], "missing value for --disc\n"),
            (["--disc", "--out"], SHORT_USAGE),
            (["--DISC", "d.gdi", "--out", "o"], LONG_USAGE),
            (["--disc", "d.gdi", "--out", "o", "stray"], LONG_USAGE),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                self.assertEqual(run(*args), (2, "", error))


class NonAsciiPath(unittest.TestCase):
    def test_missing_image_with_a_non_ascii_name_is_named_in_utf8(self):
        with tempfile.TemporaryDirectory() as temp:
            code, out, err = run("--disc", "Cora\u00e7\u00e3o \u30b2\u30fc\u30e0.gdi", "--out", "o", cwd=temp)
            self.assertEqual(code, 1)
            self.assertTrue(err.startswith("build failed: disc image not found: "), err)
            self.assertTrue(err.endswith("Cora\u00e7\u00e3o \u30b2\u30fc\u30e0.gdi\n"), err)


class Runs(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        root = self.temp.name
        self.disc = os.path.join(root, "game.gdi")
        self.kit = os.path.join(root, "kit")
        self.translator = os.path.join(root, "dm-recomp" + EXE)
        os.makedirs(self.kit)
        for path in (self.disc, os.path.join(self.kit, "CMakeLists.txt"), self.translator):
            open(path, "w").close()
        self.out = os.path.join(root, "out")

    def tearDown(self):
        self.temp.cleanup()

    def test_missing_image_fails_in_both_modes_with_the_absolute_path(self):
        expected = "build failed: disc image not found: " + os.path.join(self.temp.name, "none.gdi") + "\n"
        for mode in ([], ["--progresso-launcher"]):
            with self.subTest(mode=mode):
                code, out, err = run("--disc", "none.gdi", "--out", "o", *mode, cwd=self.temp.name)
                self.assertEqual((code, err), (1, expected))
                if mode:
                    self.assertEqual(out, "")
                else:
                    self.assertEqual(out.splitlines(), ["== validate", "error: " + expected[len("build failed: "):-1]])

    def test_default_mode_prints_the_log_lines(self):
        code, out, err = run("--disc", self.disc, "--out", self.out, "--kit", self.kit, "--recomp", self.translator)
        lines = out.splitlines()
        self.assertEqual(lines[:4], ["== validate", "disc: " + self.disc, "kit: " + self.kit, "== toolchain"])
        self.assertFalse(any(line.startswith("progress ") for line in lines))
        if code == 0:
            self.assertEqual(lines[-1], "ok")
        else:
            self.assertEqual(code, 1)
            self.assertTrue(err.startswith("build failed: "), err)
            self.assertEqual(lines[-1], "error: " + err[len("build failed: "):].rstrip("\n"))
        log = os.path.join(self.out, ".dm-build", "builder.log")
        with open(log, encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines()[0], "disc: " + self.disc)

    def test_progress_mode_prints_only_progress_lines_naming_the_step(self):
        code, out, err = run("--progresso-launcher", "--disc", self.disc, "--out", self.out, "--kit", self.kit,
                             "--recomp", self.translator)
        lines = out.splitlines()
        self.assertEqual(lines[0], "progress 0.020 Finding the compiler")
        titles = {"0.050": "Reading the disc", "0.100": "Checking the game edition",
                  "0.120": "Extracting the game files", "0.220": "Translating the game to C++",
                  "0.340": "Preparing the build", "0.380": "Compiling the game"}
        for line in lines:
            if code == 0 and line == "ok":
                continue
            word, value, title = line.split(" ", 2)
            self.assertEqual(word, "progress")
            if value in titles:
                self.assertEqual(title, titles[value])
        if code == 0:
            self.assertEqual(lines[-2:], ["progress 1.000 Done", "ok"])
        else:
            self.assertEqual(code, 1)
            self.assertTrue(err.startswith("build failed: "), err)


if __name__ == "__main__":
    if sys.argv[1] == "--wine":
        del sys.argv[1]
        LAUNCHER = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine-run.sh")]
        del Runs  # its paths are Linux paths; the Windows program sees them through a drive letter
    BUILDER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
