#!/usr/bin/env python3
"""Runs the real dm-builder (stand-in kit) with the output folder, or the user
cache that holds the kit's build folder, on a small tmpfs that fills up at a
chosen moment of the run: copying the disc's tracks, extracting its files,
writing the disc index, carrying the player's saves over, creating the build
folder. Each run must end with one line naming the file and saying the disk is
full, leave the old installation and its saves as they were and no stage,
disc copy or backup behind; once space is freed the next run installs and
keeps the saves.

Mounting needs root; where it is refused the tests are skipped.

    full_disk_test.py DM_BUILDER DM_RECOMP SAMPLE_GDI STANDIN_KIT"""
import hashlib
import os
import subprocess
import sys
import unittest

import install_test
from install_test import GAME, read_lines, write

# What the builder's log may grow by in a run before the disk fills: a few
# dozen lines, on at most two more pages.
LOG_MARGIN = 8 * 1024
CARRIED = ("save", "controles.txt", "configuracoes.toml", "instalacao.toml")


def snapshot(folder):
    """Every file below `folder` with the SHA-256 of its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return files


class SmallDisks(install_test.Builds):
    def setUp(self):
        super().setUp()
        self.mounts = []

    def tearDown(self):
        for folder in reversed(self.mounts):
            subprocess.run(["umount", folder], check=False)
        super().tearDown()

    def mount(self, folder, size):
        os.makedirs(folder)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest("cannot mount a tmpfs here (the test needs root): " + done.stderr.strip())
        self.mounts.append(folder)

    def page(self, folder):
        return os.statvfs(folder).f_frsize

    def available(self, folder):
        st = os.statvfs(folder)
        return st.f_bavail * st.f_frsize

    def stored(self, folder, size):
        """What a file of `size` bytes takes of the tmpfs: whole pages."""
        page = self.page(folder)
        return -(-size // page) * page

    def fill(self, folder, leave):
        """A filler file that leaves exactly `leave` bytes free."""
        filler = os.path.join(folder, "filler")
        remaining = self.available(folder) - leave
        self.assertGreaterEqual(remaining, 0, "the disk has less free space than the case leaves")
        with open(filler, "wb") as f:
            chunk = b"\0" * (1 << 20)
            while remaining:
                remaining -= f.write(chunk[:remaining])
        self.assertEqual(self.available(folder), leave)
        return filler

    def leftovers(self):
        work = os.path.join(self.out, ".dm-build")
        return ([n for n in ("stage", "disc") if os.path.exists(os.path.join(work, n))] +
                [n for n in os.listdir(self.out) if n.startswith(GAME + ".old-")])

    def fails_for_space(self, expected_file, **env):
        """Runs the builder on a disk about to fill; returns the file it named."""
        code, _, err = self.build(**env)
        message = "build failed: no space left on the disk writing "
        self.assertEqual(code, 1, err)
        self.assertTrue(err.startswith(message) and err.endswith("\n") and err.count("\n") == 1, err)
        named = err[len(message):-1]
        if expected_file.endswith(os.sep):
            self.assertTrue(named.startswith(expected_file), err)
        else:
            self.assertEqual(named, expected_file)
        self.assertEqual(self.log()[-1], "error: " + err[len("build failed: "):-1])
        self.assertEqual(self.leftovers(), [])
        return named


class OutputFolderFills(SmallDisks):
    def setUp(self):
        super().setUp()
        disk = os.path.join(self.temp, "small disk")
        self.mount(disk, "12m")
        self.disk = disk
        self.out = os.path.join(disk, "out")

    def tracks(self):
        """The disc's track files and the GDI table, as the disc step copies them."""
        lines = read_lines(install_test.GDI)
        names = [line.split()[4] for line in lines[1:1 + int(lines[0])]]
        sizes = [os.path.getsize(os.path.join(os.path.dirname(install_test.GDI), n)) for n in names]
        return names, sum(self.stored(self.disk, s) for s in sizes + [os.path.getsize(install_test.GDI)])

    def stage_sizes(self):
        """What the stage holds before the carry-over, from the installation
        built from the same disc: the extracted files, the disc index, the rest."""
        files = index = rest = 0
        for root, _, names in os.walk(self.installed()):
            for name in names:
                relative = os.path.relpath(os.path.join(root, name), self.installed())
                if relative.split(os.sep)[0] in CARRIED:
                    continue
                size = self.stored(self.disk, os.path.getsize(os.path.join(root, name)))
                if relative.startswith(os.path.join("data", "files") + os.sep):
                    files += size
                elif relative == os.path.join("data", "disc.index"):
                    index += size
                else:
                    rest += size
        return files, index, rest

    def test_a_full_disk_is_named_and_the_installation_and_saves_stay(self):
        self.build_ok()
        # Larger than what is left at the carry-over, so that the disk fills in the middle of it.
        big_save = os.urandom(512 * 1024)
        os.makedirs(self.installed("save", "slot 2"))
        with open(self.installed("save", "slot 2", "big.sav"), "wb") as f:
            f.write(big_save)
        write(self.installed("save", "slot1.sav"), "progress")
        write(self.installed("controles.txt"), "Start = Space\n")
        names, tracks = self.tracks()
        files, index, rest = self.stage_sizes()
        page = self.page(self.disk)
        work = os.path.join(self.out, ".dm-build")
        stage = os.path.join(work, "stage")
        cases = [
            ("copying the disc's tracks", self.stored(self.disk, os.path.getsize(
                os.path.join(os.path.dirname(install_test.GDI), names[0]))) // 2 // page * page,
             os.path.join(work, "disc", names[0])),
            ("extracting the disc's files", tracks + LOG_MARGIN, os.path.join(stage, "data", "files") + os.sep),
            ("writing the disc index", tracks + files + LOG_MARGIN + 64 * 1024,
             os.path.join(stage, "data", "disc.index")),
            ("carrying the saves over", tracks + files + index + rest + LOG_MARGIN + 128 * 1024,
             os.path.join(stage, "save", "slot 2", "big.sav")),
        ]
        for moment, free, expected in cases:
            with self.subTest(moment=moment):
                before = snapshot(self.installed())
                filler = self.fill(self.disk, free)
                try:
                    named = self.fails_for_space(expected)
                    print("\n%s: %d KiB free, the builder named %s" % (moment, free // 1024, named),
                          file=sys.stderr)
                    self.assertEqual(snapshot(self.installed()), before)
                finally:
                    os.remove(filler)
                self.build_ok()
                with open(self.installed("save", "slot 2", "big.sav"), "rb") as f:
                    self.assertEqual(f.read(), big_save)
                self.assertEqual(read_lines(self.installed("save", "slot1.sav")), ["progress"])
                self.assertEqual(read_lines(self.installed("controles.txt")), ["Start = Space"])
                self.assertEqual(self.leftovers(), [])


class CacheFills(SmallDisks):
    def setUp(self):
        super().setUp()
        self.cache = os.path.join(self.temp, "small cache")
        self.mount(self.cache, "4m")

    def test_a_full_cache_is_named_and_the_installation_and_saves_stay(self):
        # The installation from a run with another cache: the build folder of
        # this one is made (and fails) in the test's run.
        self.build_ok(XDG_CACHE_HOME=os.path.join(self.temp, "roomy cache"))
        write(self.installed("save", "slot1.sav"), "progress")
        before = snapshot(self.installed())
        filler = self.fill(self.cache, 0)
        folder = self.build_folder(self.out)
        self.fails_for_space(os.path.join(folder, "dm-cache-identity.txt"))
        self.assertEqual(snapshot(self.installed()), before)
        os.remove(filler)
        self.build_ok()
        self.assertEqual(read_lines(self.installed("save", "slot1.sav")), ["progress"])
        self.assertTrue(os.path.isfile(os.path.join(folder, "dm-cache-identity.txt")))


if __name__ == "__main__":
    install_test.BUILDER, install_test.RECOMP, install_test.GDI, install_test.KIT = (
        os.path.abspath(a) for a in sys.argv[1:5])
    del sys.argv[1:5]
    unittest.main(verbosity=2)
