#!/usr/bin/env python3
"""Runs the real dm-builder on discs made by genisoimage (GDI) and chdman (CHD)
and checks the run's builder.log, stage and work folder up to the configure
step, where the stand-in kit (tests/install) refuses to be configured.

    pipeline_run_test.py DM_BUILDER DM_RECOMP MAKE_GDI BOOT_FILE STANDIN_KIT EDITION_SHA256

BOOT_FILE is the boot file of the discs made here (the sample game's) and
EDITION_SHA256 the digest that the builder was configured to accept; the runs
that must pass the edition check are skipped when the two do not match."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILDER = RECOMP = MAKE_GDI = KIT = EDITION_SHA256 = None
BOOT = FILES = None  # set from the command line in __main__


def bootstrap(name):
    data = bytearray(b"BOOTSTRAP AREA " * 2200)[:32768]
    data[96:112] = name.encode("ascii").ljust(16, b" ")
    return bytes(data)


def make_disc(folder, files):
    source = os.path.join(folder, "source")
    for name, data in files.items():
        path = os.path.join(source, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    boot = os.path.join(folder, "bootstrap.bin")
    with open(boot, "wb") as f:
        f.write(bootstrap("1ST_READ.BIN"))
    disc = os.path.join(folder, "disc")
    subprocess.run([sys.executable, MAKE_GDI, "--low-sectors", "10", "--audio-sectors", "20", source, boot, disc],
                   check=True, capture_output=True)
    return os.path.join(disc, "disc.gdi")


def log_lines(out):
    with open(os.path.join(out, ".dm-build", "builder.log"), encoding="utf-8") as f:
        return f.read().splitlines()


def read(path):
    with open(path, "rb") as f:
        return f.read()


class PipelineRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.gdi = make_disc(os.path.join(cls.temp.name, "good"), FILES)
        cls.chd = os.path.join(cls.temp.name, "good.chd")
        subprocess.run(["chdman", "createcd", "-i", cls.gdi, "-o", cls.chd], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def setUp(self):
        self.out = tempfile.mkdtemp(dir=self.temp.name)

    def build(self, disc, *extra, env=None):
        # The stand-in kit's configuration fails, so every run stops at configure.
        env = dict(env if env is not None else os.environ, DM_STANDIN_FAIL="configure",
                   XDG_CACHE_HOME=os.path.join(self.temp.name, "cache"))
        done = subprocess.run([BUILDER, "--disc", disc, "--out", self.out, "--recomp", RECOMP, "--kit", KIT, *extra],
                              capture_output=True, text=True, timeout=300, env=env)
        return done.returncode, done.stdout, done.stderr

    def requireSupportedEdition(self):
        if hashlib.sha256(BOOT).hexdigest() != EDITION_SHA256:
            self.skipTest("the builder accepts another edition than the sample game's boot file")

    def assertReachesConfigure(self, disc, chd_lines):
        self.requireSupportedEdition()
        code, out, err = self.build(disc)
        self.assertEqual((code, err), (1, "build failed: CMake configuration failed (see builder.log)\n"), out)
        digest = hashlib.sha256(BOOT).hexdigest()
        lines = log_lines(self.out)
        expected = ["disc: " + disc, None, "== toolchain", "compiler: ", "== disc", *chd_lines, "== identity",
                    "boot file 1ST_READ.BIN: %d bytes, sha256 %s" % (len(BOOT), digest), "== extract",
                    "4 files extracted", "== recompile", "== configure", "vulkan renderer: enabled",
                    "CMake Error", "error: CMake configuration failed (see builder.log)"]
        position = 0
        for want in expected:
            if want is None:
                position += 1
                continue
            while position < len(lines) and not lines[position].startswith(want):
                position += 1
            self.assertLess(position, len(lines), "missing %r in %r" % (want, lines))
            position += 1
        work = os.path.join(self.out, ".dm-build")
        files = os.path.join(work, "stage", "data", "files")
        for name, data in FILES.items():
            self.assertEqual(read(os.path.join(files, *name.split("/"))), data, name)
        self.assertEqual(read(os.path.join(work, "stage", "data", "disc.index"))[:8], b"DMDISC01")
        self.assertEqual(read(os.path.join(work, "1ST_READ.BIN")), BOOT)
        self.assertEqual(read(os.path.join(work, "generated", "input.sha256")).decode().splitlines(), [digest])
        self.assertTrue(os.path.exists(os.path.join(work, "generated", "coverage.txt")))
        self.assertTrue(os.path.exists(os.path.join(work, "disc", "disc.gdi")))
        return lines

    def test_gdi_image_runs_to_configure_then_reuses_the_translation(self):
        first = self.assertReachesConfigure(self.gdi, [])
        self.assertNotIn("generated C++ is current", first)
        os.remove(os.path.join(self.out, ".dm-build", "1ST_READ.BIN"))
        self.build(self.gdi)
        second = log_lines(self.out)[len(first):]
        self.assertEqual(second[0], "disc: " + self.gdi)
        self.assertIn("generated C++ is current", second)
        self.assertEqual(read(os.path.join(self.out, ".dm-build", "1ST_READ.BIN")), BOOT)

    def test_chd_image_is_converted_by_chdman(self):
        lines = self.assertReachesConfigure(self.chd, ["Extracting"])
        disc = lines.index("== disc")
        identity = lines.index("== identity")
        self.assertGreater(identity - disc, 1, "chdman's output belongs to the disc step")

    def test_failing_chdman(self):
        fake = os.path.join(self.temp.name, "broken-chdman")
        with open(fake, "w") as f:
            f.write("#!/bin/sh\necho chdman is broken\nexit 1\n")
        os.chmod(fake, 0o755)
        code, out, err = self.build(self.chd, "--chdman", fake)
        self.assertEqual((code, err), (1, "build failed: chdman could not extract the CHD image\n"))
        self.assertEqual(log_lines(self.out)[-3:],
                         ["== disc", "chdman is broken", "error: chdman could not extract the CHD image"])

    def test_missing_chdman(self):
        # A PATH with the compiler tools and no chdman.
        tools = tempfile.mkdtemp(dir=self.temp.name)
        for tool in ("cmake", "ninja", "c++"):
            os.symlink(shutil.which(tool), os.path.join(tools, tool))
        env = {k: v for k, v in os.environ.items() if k not in ("DM_CHDMAN", "CXX")}
        env["PATH"] = tools
        done = subprocess.run([BUILDER, "--disc", self.chd, "--out", self.out, "--recomp", RECOMP],
                              capture_output=True, text=True, env=env, timeout=60)
        message = "chdman is required for CHD images (set DM_CHDMAN or place it next to the Builder)"
        self.assertEqual((done.returncode, done.stderr), (1, "build failed: " + message + "\n"))

    def test_other_edition_is_refused_after_logging_its_digest(self):
        other = dict(FILES)
        other["1ST_READ.BIN"] = BOOT[:-1] + bytes([BOOT[-1] ^ 0xFF])
        gdi = make_disc(tempfile.mkdtemp(dir=self.temp.name), other)
        code, out, err = self.build(gdi)
        message = "this disc is not the supported Duskmere edition (USA, T52804N V1.002)"
        self.assertEqual((code, err), (1, "build failed: " + message + "\n"))
        digest = hashlib.sha256(other["1ST_READ.BIN"]).hexdigest()
        self.assertEqual(log_lines(self.out)[-2:],
                         ["boot file 1ST_READ.BIN: %d bytes, sha256 %s" % (len(BOOT), digest), "error: " + message])


if __name__ == "__main__":
    BUILDER, RECOMP, MAKE_GDI, boot_file, KIT = (os.path.abspath(a) for a in sys.argv[1:6])
    EDITION_SHA256 = sys.argv[6]
    del sys.argv[1:7]
    BOOT = read(boot_file)
    FILES = {"1ST_READ.BIN": BOOT, "A": b"HELLO", "EMPTY.BIN": b"", "DATA/LEVEL1.DAT": bytes(range(256)) * 20}
    unittest.main(verbosity=1)
