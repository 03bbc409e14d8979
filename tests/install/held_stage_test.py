#!/usr/bin/env python3
"""Runs the real dm-builder (stand-in kit) over an installation with saves
while a folder the install step renames stays held: the immutable attribute
(root is not stopped by a read-only folder) on the stage or on the output
folder, set at the moment the old installation has been moved aside, or on
the output folder from the start. The install tries its moves for about ten
seconds, then fails with one line and the system's own text; the old
installation is back in place, or stays in the backup the log names; clearing
the hold, the next run installs and keeps the saves.

Where the attribute cannot be set the tests are skipped.

    held_stage_test.py DM_BUILDER DM_RECOMP SAMPLE_GDI STANDIN_KIT"""
import errno
import os
import subprocess
import sys
import time
import unittest

import install_test
from install_test import GAME, read_lines, write


def chattr(flag, path):
    return subprocess.run(["chattr", flag, path], capture_output=True, text=True)


class HeldFolders(install_test.Builds):
    def setUp(self):
        super().setUp()
        self.held = []
        probe = os.path.join(self.temp, "probe")
        os.makedirs(probe)
        done = chattr("+i", probe)
        if done.returncode != 0:
            self.skipTest("cannot set the immutable attribute here (needs root and a file system that has it): " +
                          done.stderr.strip())
        chattr("-i", probe)

    def tearDown(self):
        for path in self.held:
            chattr("-i", path)
        super().tearDown()

    def hold(self, path):
        done = chattr("+i", path)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.held.append(path)

    def release(self, path):
        done = chattr("-i", path)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.held.remove(path)

    def build_held_at_moving_in(self, path):
        """A run that waits once the old installation is moved aside, and
        goes on once `path` is held."""
        paused = os.path.join(self.temp, "paused")
        resume = os.path.join(self.temp, "resume")
        for marker in (paused, resume):
            if os.path.exists(marker):
                os.remove(marker)
        args = [install_test.BUILDER, "--disc", install_test.GDI, "--out", self.out, "--kit", install_test.KIT,
                "--recomp", install_test.RECOMP]
        child = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 env=self.env(DM_TEST_WAIT_AT="install-moved-aside", DM_TEST_PAUSE_FILE=paused,
                                              DM_TEST_RESUME_FILE=resume))
        deadline = time.monotonic() + 120
        while not os.path.exists(paused) and child.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(paused):
            child.kill()
            self.fail("the builder never moved the old installation aside: %r" % (child.communicate(),))
        self.hold(path)
        write(resume, "")
        out, err = child.communicate(timeout=120)
        return child.returncode, out, err

    def backups(self):
        return sorted(n for n in os.listdir(self.out) if n.startswith(GAME + ".old-"))

    def check_held_run(self, code, err, log_before, held, since, message, back_in_place):
        denied = os.strerror(errno.EPERM)
        stage = os.path.join(self.out, ".dm-build", "stage")
        print("\n%s held since %s: failed after %.1f s" % (held, since, time.monotonic() - self.started),
              file=sys.stderr)
        self.assertEqual((code, err), (1, "build failed: " + message + "\n"))
        log = self.log()[log_before:]
        self.assertEqual(log[-1], "error: " + message)
        self.assertTrue(os.path.isdir(stage))
        old = self.installed()
        if since == "moving in":
            self.assertIn("the new package stays in " + stage, log)
            if back_in_place:
                self.assertIn("the old installation is back in " + old, log)
            else:
                self.assertEqual(len(self.backups()), 1)
                old = os.path.join(self.out, self.backups()[0])
                self.assertIn("the old installation stays in %s (%s); the next run takes the player's files "
                              "from there" % (old, denied), log)
        if back_in_place:
            self.assertEqual(self.backups(), [])
        else:
            self.assertFalse(os.path.exists(self.installed()))
        self.assertTrue(os.path.isfile(os.path.join(old, GAME)))
        self.assertEqual(read_lines(os.path.join(old, "save", "deep", "slot1.sav")),
                         ["progress with %s held" % held])

    def test_a_held_folder_fails_the_install_and_keeps_the_old_one_and_its_saves(self):
        denied = os.strerror(errno.EPERM)
        stage = os.path.join(self.out, ".dm-build", "stage")
        cases = [
            # what is held, from when, the message, whether the old installation is back in place
            ("the stage", stage, "moving in", "cannot move the package into place: " + denied, True),
            ("the output folder", self.out, "moving in", "cannot move the package into place: " + denied, False),
            ("the output folder", self.out, "the start", "cannot move the old installation aside: " + denied, True),
        ]
        self.build_ok()
        for held, path, since, message, back_in_place in cases:
            with self.subTest(held=held, since=since):
                write(self.installed("save", "deep", "slot1.sav"), "progress with %s held" % held)
                write(self.installed("configuracoes.toml"), "escala = 2\n")
                log_before = len(self.log())
                self.started = time.monotonic()
                try:
                    if since == "the start":
                        self.hold(path)
                        code, _, err = self.build()
                    else:
                        code, _, err = self.build_held_at_moving_in(path)
                    self.check_held_run(code, err, log_before, held, since, message, back_in_place)
                finally:
                    if path in self.held:
                        self.release(path)
                self.build_ok()
                self.assertEqual(read_lines(self.installed("save", "deep", "slot1.sav")),
                                 ["progress with %s held" % held])
                self.assertEqual(read_lines(self.installed("configuracoes.toml")), ["escala = 2"])
                self.assertEqual(self.backups(), [])
                self.assertFalse(os.path.exists(stage))


if __name__ == "__main__":
    install_test.BUILDER, install_test.RECOMP, install_test.GDI, install_test.KIT = (
        os.path.abspath(a) for a in sys.argv[1:5])
    del sys.argv[1:5]
    unittest.main(verbosity=2)
