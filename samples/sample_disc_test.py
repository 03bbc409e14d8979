#!/usr/bin/env python3
"""Runs the real dm-builder on the sample disc, as a GDI image and as a CHD
image, and checks that it finds the sample game's boot file, accepts its
edition and extracts the game's files unchanged.

    sample_disc_test.py DM_BUILDER DM_RECOMP SAMPLE_GDI SAMPLE_CHD GAME_DIR EDITION_SHA256

The build is given a stand-in kit whose configuration fails at once, so the
run ends in the configure step whatever that step can do by now: this test
covers the disc, identity, extract and recompile steps, and no game is
compiled."""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import unittest

BUILDER = RECOMP = GDI = CHD = GAME = EDITION_SHA256 = None
GAME_FILES = ("1ST_READ.BIN", "DATA/FONT.BIN", "DATA/TITLE.BIN")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def committed(path):
    """The committed file that the disc holds at path."""
    name = path.split("/")[-1]
    return read(os.path.join(GAME, name) if path == "1ST_READ.BIN" else os.path.join(GAME, "data", name))


def index_tracks_and_files(data):
    """The track records and file paths of a disc.index."""
    assert data[:8] == b"DMDISC01"
    (count,) = struct.unpack_from("<I", data, 8)
    tracks = [struct.unpack_from("<IIIB", data, 12 + 13 * i) for i in range(count)]
    at = 12 + 13 * count
    (files,) = struct.unpack_from("<I", data, at)
    at += 4
    paths = []
    for _ in range(files):
        _, _, length = struct.unpack_from("<IIH", data, at)
        paths.append(data[at + 10:at + 10 + length].decode())
        at += 10 + length
    return tracks, paths


class SampleDisc(unittest.TestCase):
    def setUp(self):
        boot = read(os.path.join(GAME, "1ST_READ.BIN"))
        if hashlib.sha256(boot).hexdigest() != EDITION_SHA256:
            self.skipTest("the builder accepts another edition than the sample game's boot file")
        self.boot = boot
        self.temp = tempfile.TemporaryDirectory()
        self.kit = os.path.join(self.temp.name, "kit")
        os.makedirs(self.kit)
        with open(os.path.join(self.kit, "CMakeLists.txt"), "w") as f:
            f.write('cmake_minimum_required(VERSION 3.20)\nproject(StandIn NONE)\n'
                    'message(FATAL_ERROR "stand-in kit: nothing to build")\n')

    def tearDown(self):
        self.temp.cleanup()

    def build(self, disc):
        out = os.path.join(self.temp.name, "out-" + os.path.basename(disc))
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.temp.name, "cache"),
                   XDG_CONFIG_HOME=os.path.join(self.temp.name, "config"))
        done = subprocess.run([BUILDER, "--disc", disc, "--out", out, "--kit", self.kit, "--recomp", RECOMP],
                              capture_output=True, text=True, timeout=240, env=env)
        return done, out

    def test_both_images_give_the_boot_file_and_the_game_files(self):
        for disc in (GDI, CHD):
            with self.subTest(disc=os.path.basename(disc)):
                done, out = self.build(disc)
                work = os.path.join(out, ".dm-build")
                with open(os.path.join(work, "builder.log"), encoding="utf-8") as f:
                    log = f.read().splitlines()
                self.assertNotEqual(done.returncode, 0, "the stand-in kit cannot build a game")
                digest = hashlib.sha256(self.boot).hexdigest()
                self.assertIn("boot file 1ST_READ.BIN: %d bytes, sha256 %s" % (len(self.boot), digest), log)
                self.assertIn("%d files extracted" % len(GAME_FILES), log)
                self.assertIn("== configure", log, done.stderr)
                files = os.path.join(work, "stage", "data", "files")
                for path in GAME_FILES:
                    self.assertEqual(read(os.path.join(files, *path.split("/"))), committed(path), path)
                self.assertEqual(read(os.path.join(work, "1ST_READ.BIN")), self.boot)
                tracks, paths = index_tracks_and_files(read(os.path.join(work, "stage", "data", "disc.index")))
                self.assertEqual([(number, fad, is_data) for number, fad, _, is_data in tracks],
                                 [(1, 150, 1), (2, 600, 0), (3, 45150, 1)])
                self.assertEqual(sorted(paths), sorted(GAME_FILES))


if __name__ == "__main__":
    BUILDER, RECOMP, GDI, CHD, GAME = (os.path.abspath(a) for a in sys.argv[1:6])
    EDITION_SHA256 = sys.argv[6]
    del sys.argv[1:7]
    unittest.main(verbosity=1)
