#!/usr/bin/env python3
"""Drives the real dm-builder from the sample disc to an installed game with a
stand-in kit (a CMake project whose Duskmere program does what
DM_STANDIN_GAME says): the build folder and its identity file, the configure
and compile failures, package, verify and install, the carry-over of the
player's files, and an install killed at each of its points.

    install_test.py DM_BUILDER DM_RECOMP SAMPLE_GDI STANDIN_KIT"""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BUILDER = RECOMP = GDI = KIT = None
GAME = "Duskmere"


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class Builds(unittest.TestCase):
    def setUp(self):
        self.temp_holder = tempfile.TemporaryDirectory()
        self.temp = self.temp_holder.name
        self.cache = os.path.join(self.temp, "cache")
        self.out = os.path.join(self.temp, "out")

    def tearDown(self):
        self.temp_holder.cleanup()

    def env(self, **extra):
        env = dict(os.environ, XDG_CACHE_HOME=self.cache)
        for name in ("DM_STANDIN_GAME", "DM_STANDIN_FAIL", "DM_STANDIN_SLOW", "DM_TEST_PAUSE_AT"):
            env.pop(name, None)
        env.update(extra)
        return env

    def build(self, *options, out=None, kit=None, **env):
        args = [BUILDER, "--disc", GDI, "--out", out or self.out, "--kit", kit or KIT, "--recomp", RECOMP, *options]
        done = subprocess.run(args, capture_output=True, text=True, env=self.env(**env), timeout=300)
        return done.returncode, done.stdout, done.stderr

    def build_ok(self, *options, **kwargs):
        code, out, err = self.build(*options, **kwargs)
        self.assertEqual((code, err), (0, ""), out)
        return out

    def log(self, out=None):
        return read_lines(os.path.join(out or self.out, ".dm-build", "builder.log"))

    def build_folder(self, out):
        # out is absolute already, and its written form (a trailing separator too) counts.
        digest = hashlib.sha256(out.encode("utf-8")).hexdigest()[:16]
        return os.path.join(self.cache, "DuskmereRecomp", "build", digest)

    def installed(self, *name):
        return os.path.join(self.out, GAME, *name)


class FirstAndSecondRun(Builds):
    def test_first_run_installs_and_second_reuses_the_build_and_keeps_saves(self):
        started = time.monotonic()
        output = self.build_ok()
        first = time.monotonic() - started
        self.assertTrue(output.endswith("installed: " + self.installed(GAME) + "\nok\n"), output)
        steps = [line[3:] for line in output.splitlines() if line.startswith("== ")]
        self.assertEqual(steps, ["validate", "toolchain", "disc", "identity", "extract", "recompile", "configure",
                                 "compile", "package", "verify", "install", "done"])
        # builder.log opens during validate, so it holds every step's line from toolchain on.
        self.assertEqual([line[3:] for line in self.log() if line.startswith("== ")], steps[1:])
        self.assertIn("vulkan renderer: enabled (libvulkan.so.1 at run time)", self.log())
        self.assertIn("verify ok", self.log())
        self.assertNotIn("build cache made for another kit or compiler: starting it again", self.log())
        folder = self.build_folder(self.out)
        with open(os.path.join(folder, "dm-cache-identity.txt"), "rb") as f:
            identity = f.read().decode("utf-8")
        self.assertTrue(identity.startswith("kit=" + KIT + "\ncompiler="), identity)
        self.assertTrue(os.access(self.installed(GAME), os.X_OK))
        self.assertEqual(read_lines(self.installed("LEIA-ME.txt"))[0],
                         "Duskmere Recompiled - instalado pelo Duskmere-Recompiler")
        self.assertFalse(os.path.exists(self.installed("instalacao.toml")))
        self.assertTrue(os.path.isfile(self.installed("data", "disc.index")))
        self.assertFalse(os.path.exists(os.path.join(self.out, ".dm-build", "disc")))
        self.assertEqual([n for n in os.listdir(self.out) if n.startswith("Duskmere.old-")], [])

        write(self.installed("save", "slot", "high.sav"), "12345")
        write(self.installed("controles.txt"), "Start = Space\n")
        write(self.installed("player-notes.txt"), "gone with the backup")
        lines_before = len(self.log())
        started = time.monotonic()
        self.build_ok()
        second = time.monotonic() - started
        print("\nfirst run %.1f s, second run %.1f s" % (first, second), file=sys.stderr)
        second_log = self.log()[lines_before:]
        self.assertNotIn("build cache made for another kit or compiler: starting it again", second_log)
        self.assertIn("generated C++ is current", second_log)
        with open(self.installed("save", "slot", "high.sav")) as f:
            self.assertEqual(f.read(), "12345")
        with open(self.installed("controles.txt")) as f:
            self.assertEqual(f.read(), "Start = Space\n")
        self.assertFalse(os.path.exists(self.installed("player-notes.txt")))
        self.assertEqual([n for n in os.listdir(self.out) if n.startswith("Duskmere.old-")], [])


class BuildFolder(Builds):
    RESET = "build cache made for another kit or compiler: starting it again"

    def resets(self, out=None):
        return self.log(out).count(self.RESET)

    def test_trailing_separator_gives_another_build_folder(self):
        self.build_ok()
        self.build_ok(out=self.out + os.sep)
        self.assertNotEqual(self.build_folder(self.out), self.build_folder(self.out + os.sep))
        self.assertTrue(os.path.isdir(self.build_folder(self.out)))
        self.assertTrue(os.path.isdir(self.build_folder(self.out + os.sep)))

    def test_another_kit_resets_once(self):
        other_kit = os.path.join(self.temp, "other kit")
        shutil.copytree(KIT, other_kit)
        self.build_ok()
        self.build_ok(kit=other_kit)
        self.build_ok(kit=other_kit)
        self.assertEqual(self.resets(), 1)

    def test_folder_without_identity_file_is_reset(self):
        folder = self.build_folder(self.out)
        write(os.path.join(folder, "left-over.txt"), "from an older builder")
        self.build_ok()
        self.assertEqual(self.resets(), 1)
        self.assertFalse(os.path.exists(os.path.join(folder, "left-over.txt")))

    def test_failures_keep_the_build_folder_and_say_what_failed(self):
        cases = [("configure", "CMake configuration failed (see builder.log)"),
                 ("compile", "compilation failed (see builder.log)")]
        for stage, message in cases:
            with self.subTest(stage=stage):
                out = os.path.join(self.temp, "out-" + stage)
                code, _, err = self.build(out=out, DM_STANDIN_FAIL=stage)
                self.assertEqual((code, err), (1, "build failed: " + message + "\n"))
                folder = self.build_folder(out)
                self.assertTrue(os.path.isfile(os.path.join(folder, "dm-cache-identity.txt")))
                self.assertFalse(os.path.exists(os.path.join(out, GAME)))
                self.build_ok(out=out)
                self.assertEqual(self.resets(out), 0)


class Verify(Builds):
    def test_a_game_that_fails_its_test_is_not_installed(self):
        cases = [("exit1", None), ("silent", None), ("hang", "the built game was still running after 2 seconds: ended")]
        for mode, log_line in cases:
            with self.subTest(mode=mode):
                code, _, err = self.build(DM_STANDIN_GAME=mode, DM_TEST_VERIFY_SECONDS="2")
                self.assertEqual((code, err), (1, "build failed: the built game did not reach its first frame "
                                                  "(see builder.log)\n"))
                if log_line:
                    self.assertIn(log_line, self.log())
                self.assertFalse(os.path.exists(self.installed()))


class Install(Builds):
    def test_saves_choice(self):
        cases = [([], "instalacao", "instalacao"),
                 (["--saves-documentos"], "instalacao", "documentos"),
                 (["--saves-portatil"], "documentos", "instalacao")]
        for options, old, expected in cases:
            with self.subTest(options=options):
                shutil.rmtree(self.out, ignore_errors=True)
                self.build_ok("--saves-portatil" if old == "instalacao" else "--saves-documentos")
                self.build_ok(*options)
                self.assertEqual(read_lines(self.installed("instalacao.toml"))[2], 'saves = "%s"' % expected)

    def test_carried_save_replaces_what_the_test_run_made(self):
        write(self.installed(GAME), "")
        write(self.installed("save", "made-by-verify.sav"), "player")
        self.build_ok(DM_STANDIN_GAME="save")
        with open(self.installed("save", "made-by-verify.sav")) as f:
            self.assertEqual(f.read(), "player")

    def test_a_folder_that_is_not_a_game_installation_is_refused_and_untouched(self):
        write(self.installed("letters.txt"), "mine")
        code, _, err = self.build()
        self.assertEqual((code, err), (1, "build failed: refusing to replace " + self.installed() +
                                       ": not a game installation\n"))
        self.assertEqual(os.listdir(self.installed()), ["letters.txt"])
        self.assertTrue(os.path.isdir(os.path.join(self.out, ".dm-build", "stage")))

    def test_killed_install_never_loses_the_players_files(self):
        self.build_ok()
        for point in ("install-carried", "install-moved-aside", "install-moved-in"):
            with self.subTest(point=point):
                write(self.installed("save", "deep", "slot1.sav"), "progress at " + point)
                write(self.installed("configuracoes.toml"), "escala = 3\n")
                marker = os.path.join(self.temp, "paused-" + point)
                args = [BUILDER, "--disc", GDI, "--out", self.out, "--kit", KIT, "--recomp", RECOMP]
                child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         env=self.env(DM_TEST_PAUSE_AT=point, DM_TEST_PAUSE_FILE=marker))
                deadline = time.monotonic() + 120
                while not os.path.exists(marker) and child.poll() is None and time.monotonic() < deadline:
                    time.sleep(0.1)
                self.assertTrue(os.path.exists(marker), "the builder never reached " + point)
                child.send_signal(signal.SIGKILL)
                child.wait()
                self.build_ok()
                with open(self.installed("save", "deep", "slot1.sav")) as f:
                    self.assertEqual(f.read(), "progress at " + point)
                with open(self.installed("configuracoes.toml")) as f:
                    self.assertEqual(f.read(), "escala = 3\n")
                self.assertTrue(os.path.isfile(self.installed(GAME)))
                if point == "install-moved-aside":
                    self.assertTrue(any(l.startswith("no installation, but an interrupted one's backup")
                                        for l in self.log()))
                    self.assertEqual([n for n in os.listdir(self.out) if n.startswith("Duskmere.old-")], [])


class OneBuildPerFolder(Builds):
    def tree(self):
        """Every file and folder under the output folder with its size and
        modification time, and builder.log's bytes."""
        found = {}
        for folder, folders, files in os.walk(self.out):
            for name in folders + files:
                path = os.path.join(folder, name)
                info = os.lstat(path)
                found[os.path.relpath(path, self.out)] = (info.st_size, info.st_mtime_ns)
        with open(os.path.join(self.out, ".dm-build", "builder.log"), "rb") as f:
            return found, f.read()

    def start(self, **env):
        args = [BUILDER, "--disc", GDI, "--out", self.out, "--kit", KIT, "--recomp", RECOMP]
        return subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=self.env(**env))

    def wait_for(self, marker, child):
        deadline = time.monotonic() + 120
        while not os.path.exists(marker) and child.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(marker):
            child.kill()
            self.fail("the builder never got to its pause: %r" % (child.communicate(),))

    def check_refused(self, running):
        """Runs into the folder, spelt three ways, while `running` holds it:
        each is refused with one line and leaves everything as it was."""
        link = os.path.join(self.temp, "link to out")
        if not os.path.islink(link):
            os.symlink(self.out, link)
        before = self.tree()
        for out in (self.out, self.out + os.sep, link):
            with self.subTest(out=out):
                code, output, err = self.build(out=out)
                message = "another build is running in " + out
                self.assertEqual((code, err), (1, "build failed: " + message + "\n"))
                self.assertEqual(output, "== validate\nerror: " + message + "\n")
        self.assertEqual(self.tree(), before)
        self.assertIsNone(running.poll(), "the running build ended before the second one was refused")

    def test_a_second_build_is_refused_while_one_runs_and_a_killed_one_blocks_nothing(self):
        # The first run waits with its package staged and the install begun,
        # where a second run's disc step would have emptied its stage.
        paused, resume = os.path.join(self.temp, "paused"), os.path.join(self.temp, "resume")
        first = self.start(DM_TEST_WAIT_AT="install-moved-aside", DM_TEST_PAUSE_FILE=paused,
                           DM_TEST_RESUME_FILE=resume)
        self.wait_for(paused, first)
        self.check_refused(first)
        write(resume, "")
        output, err = first.communicate(timeout=120)
        self.assertEqual((first.returncode, err), (0, ""), output)
        self.assertIn("verify ok", self.log())
        self.assertTrue(os.access(self.installed(GAME), os.X_OK))
        self.assertFalse(any("another build is running" in line for line in self.log()))
        self.assertTrue(os.path.isfile(os.path.join(self.out, ".dm-build", "build.lock")))

        # A build killed in the middle of its install holds the folder until
        # it dies, and not a moment longer.
        killed_at = os.path.join(self.temp, "killed")
        killed = self.start(DM_TEST_PAUSE_AT="install-carried", DM_TEST_PAUSE_FILE=killed_at)
        self.wait_for(killed_at, killed)
        self.check_refused(killed)
        killed.send_signal(signal.SIGKILL)
        killed.communicate()
        self.build_ok()
        self.assertTrue(os.access(self.installed(GAME), os.X_OK))


if __name__ == "__main__":
    BUILDER, RECOMP, GDI, KIT = (os.path.abspath(a) for a in sys.argv[1:5])
    del sys.argv[1:5]
    unittest.main(verbosity=2)
