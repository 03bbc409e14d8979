#!/usr/bin/env python3
"""The whole product on the sample disc: the real dm-builder, the real kit and
the host compiler turn sample.gdi into an installed game whose own --verify
passes; a second run of the same output folder from sample.chd reuses the
build folder, compiles nothing, keeps the player's save and takes a fraction
of the first run's time.

    end_to_end_test.py DM_BUILDER DM_RECOMP KIT SAMPLE_GDI SAMPLE_CHD"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

BUILDER = RECOMP = KIT = GDI = CHD = None
STEPS = ["validate", "toolchain", "disc", "identity", "extract", "recompile", "configure", "compile", "package",
         "verify", "install", "done"]


class SampleDisc(unittest.TestCase):
    def setUp(self):
        self.temp_holder = tempfile.TemporaryDirectory()
        self.temp = self.temp_holder.name
        self.out = os.path.join(self.temp, "out folder")
        self.env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.temp, "cache"),
                        XDG_DATA_HOME=os.path.join(self.temp, "data"))
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)

    def tearDown(self):
        self.temp_holder.cleanup()

    def build(self, disc):
        started = time.monotonic()
        done = subprocess.run([BUILDER, "--disc", disc, "--out", self.out, "--kit", KIT, "--recomp", RECOMP],
                              capture_output=True, text=True, env=self.env, timeout=1800)
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout[-4000:])
        return done.stdout, time.monotonic() - started

    def log(self):
        with open(os.path.join(self.out, ".dm-build", "builder.log"), encoding="utf-8") as f:
            return f.read().splitlines()

    def test_gdi_then_chd_into_one_folder(self):
        game = os.path.join(self.out, "Duskmere", "Duskmere")
        output, first = self.build(GDI)
        self.assertEqual([l[3:] for l in output.splitlines() if l.startswith("== ")], STEPS)
        self.assertEqual([l[3:] for l in self.log() if l.startswith("== ")], STEPS[1:])
        self.assertTrue(output.endswith("installed: " + game + "\nok\n"))
        verify = subprocess.run([game, "--verify"], cwd=os.path.dirname(game), capture_output=True, text=True,
                                env=self.env, timeout=120)
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        self.assertIn("verify ok", verify.stdout + verify.stderr)

        save = os.path.join(self.out, "Duskmere", "save", "between-runs.sav")
        os.makedirs(os.path.dirname(save), exist_ok=True)
        with open(save, "wb") as f:
            f.write(b"\x01\x02high score")
        lines_before = len(self.log())
        output, second = self.build(CHD)
        print("\nfirst run (gdi, full build) %.1f s; second run (chd, same folder) %.1f s" % (first, second),
              file=sys.stderr)
        second_log = self.log()[lines_before:]
        self.assertEqual([l[3:] for l in second_log if l.startswith("== ")], STEPS[1:])
        self.assertNotIn("build cache made for another kit or compiler: starting it again", second_log)
        self.assertIn("ninja: no work to do.", second_log)
        self.assertIn("verify ok", " ".join(second_log))
        with open(save, "rb") as f:
            self.assertEqual(f.read(), b"\x01\x02high score")
        self.assertLess(second, first / 2)


if __name__ == "__main__":
    BUILDER, RECOMP, KIT, GDI, CHD = (os.path.abspath(a) for a in sys.argv[1:6])
    del sys.argv[1:6]
    unittest.main(verbosity=2)
