#!/usr/bin/env python3
"""Runs the real dm-builder on the sample disc several times into one output
folder and checks what each run keeps of the kit's build folder:

- a build folder made with another compiler (the installed one, or the
  portable one's toolchain file) is emptied once, with one line saying so, and
  a run with the compiler that made it empties nothing (stand-in kit; the
  portable compiler is a complete folder laid out beforehand whose toolchain
  file names the installed compiler, so its runs build and install too);
- after one source file of a copy of the real kit changes, the compile step
  builds that file and links what contains it, and nothing else.

    rebuild_test.py DM_BUILDER DM_RECOMP SAMPLE_GDI KIT STANDIN_KIT"""
import fnmatch
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILDER = RECOMP = GDI = KIT = STANDIN_KIT = None
LABEL = "zig-0.13.0-cmake-3.30.5-ninja-1.12.1"
RESET = "build cache made for another kit or compiler: starting it again"
# Left in the build folder before a run: gone afterwards when the run emptied it.
MARKER = "left-by-the-test.txt"


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def section(lines, step):
    """The lines a step logged, between its "== step" line and the next step's."""
    start = lines.index("== " + step) + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("== "))
    return lines[start:end]


class Runs(unittest.TestCase):
    def setUp(self):
        self.temp_holder = tempfile.TemporaryDirectory()
        self.temp = self.temp_holder.name
        self.out = os.path.join(self.temp, "out")
        self.compiler_cache = os.path.join(self.temp, "compiler cache")

    def tearDown(self):
        self.temp_holder.cleanup()

    def build(self, kit, *options):
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.temp, "cache"), DM_BUILDER_CACHE=self.compiler_cache)
        for name in ("DM_STANDIN_GAME", "DM_STANDIN_FAIL", "DM_STANDIN_SLOW", "DM_TEST_PAUSE_AT", "DM_PORTABLE_MIRROR"):
            env.pop(name, None)
        args = [BUILDER, "--disc", GDI, "--out", self.out, "--kit", kit, "--recomp", RECOMP, *options]
        return subprocess.run(args, capture_output=True, text=True, env=env, timeout=1200)

    def build_ok(self, kit, *options):
        done = self.build(kit, *options)
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout[-6000:])
        return done.stdout.splitlines()

    def build_folder(self):
        digest = hashlib.sha256(self.out.encode("utf-8")).hexdigest()[:16]
        return os.path.join(self.temp, "cache", "DuskmereRecomp", "build", digest)


class CompilerSwitch(Runs):
    def lay_out_portable_compiler(self):
        """A compiler folder the toolchain step takes as complete: the real
        CMake and Ninja, and a toolchain file naming the installed compiler.
        Its Zig is never started."""
        folder = os.path.join(self.compiler_cache, "compilador", LABEL)
        write(os.path.join(folder, "VERSAO.txt"), LABEL + "\n")
        write(os.path.join(folder, "zig", "zig"), "#!/bin/sh\necho 'zig is not used here' >&2\nexit 1\n", 0o755)
        os.makedirs(os.path.join(folder, "cmake", "bin"))
        os.symlink(shutil.which("cmake"), os.path.join(folder, "cmake", "bin", "cmake"))
        os.symlink(shutil.which("ninja"), os.path.join(folder, "ninja"))
        compiler = shutil.which(os.environ.get("CXX") or "c++")
        write(os.path.join(folder, "dm-toolchain.cmake"), 'set(CMAKE_CXX_COMPILER "%s")\n' % compiler)
        return os.path.join(folder, "dm-toolchain.cmake")

    def test_the_build_folder_is_started_again_once_per_change_of_compiler(self):
        toolchain_file = self.lay_out_portable_compiler()
        folder = self.build_folder()
        first = self.build_ok(STANDIN_KIT)
        self.assertNotIn(RESET, first)
        # "compiler: PATH (its first --version line)"
        installed = next(line for line in first if line.startswith("compiler: "))[len("compiler: "):].split(" (")[0]

        # (run, its options, the compiler its identity names, whether the
        # build folder is started again)
        runs = [("portable after installed", ["--compilador-portatil"], toolchain_file, True),
                ("portable again", ["--compilador-portatil"], toolchain_file, False),
                ("installed after portable", [], installed, True),
                ("installed again", [], installed, False)]
        for name, options, compiler, resets in runs:
            with self.subTest(run=name):
                write(os.path.join(folder, MARKER), "from the run before")
                lines = self.build_ok(STANDIN_KIT, *options)
                self.assertEqual(lines.count(RESET), 1 if resets else 0, lines)
                configure = section(lines, "configure")
                self.assertEqual(configure[0] == RESET, resets, configure)
                self.assertEqual(os.path.exists(os.path.join(folder, MARKER)), not resets)
                self.assertEqual(read(os.path.join(folder, "dm-cache-identity.txt")),
                                 "kit=%s\ncompiler=%s\n" % (STANDIN_KIT, compiler))
                # CMake keeps a cache entry once set: a toolchain file left in
                # the cache after switching back means the folder was not emptied.
                entries = read(os.path.join(folder, "CMakeCache.txt")).splitlines()
                toolchain_entries = [e for e in entries if e.startswith("CMAKE_TOOLCHAIN_FILE:")]
                self.assertEqual([e.split("=", 1)[1] for e in toolchain_entries],
                                 [toolchain_file] if compiler == toolchain_file else [])


    def test_a_build_folder_that_cannot_be_emptied_ends_the_run_and_the_next_one_empties_it(self):
        toolchain_file = self.lay_out_portable_compiler()
        folder = self.build_folder()
        self.build_ok(STANDIN_KIT)
        identity = read(os.path.join(folder, "dm-cache-identity.txt"))
        # Even root cannot remove a file with the immutable attribute.
        held = os.path.join(folder, MARKER)
        write(held, "held")
        if subprocess.run(["chattr", "+i", held], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is refused here")
        try:
            done = self.build(STANDIN_KIT, "--compilador-portatil")
            lines = done.stdout.splitlines()
            self.assertEqual(done.returncode, 1, lines)
            errors = [line for line in lines if line.startswith("error: ")]
            self.assertEqual(len(errors), 1, lines)
            self.assertIn("cannot remove all", errors[0])  # the standard library's words for remove_all
            self.assertIn(folder, errors[0])
            self.assertNotIn("== compile", lines)
        finally:
            subprocess.run(["chattr", "-i", held], check=True)
        # The other compiler's identity was not written over what was left.
        self.assertNotEqual(read(os.path.join(folder, "dm-cache-identity.txt")) if os.path.exists(
            os.path.join(folder, "dm-cache-identity.txt")) else "", "kit=%s\ncompiler=%s\n" % (STANDIN_KIT, toolchain_file))
        lines = self.build_ok(STANDIN_KIT, "--compilador-portatil")
        self.assertEqual(lines.count(RESET), 1, lines)
        self.assertFalse(os.path.exists(held))
        self.assertNotEqual(identity, read(os.path.join(folder, "dm-cache-identity.txt")))


NINJA_STEP = re.compile(r"\[(\d+)/(\d+)\] ((?:Building|Linking) .*)")


class IncrementalRebuild(Runs):
    def ninja_steps(self, lines):
        """The compile step's build and link lines without their counters,
        after checking that the counters run from 1 to the number of such
        lines (Ninja's check of the globbed folders, counted apart as [0/2],
        builds nothing)."""
        matches = [m for m in map(NINJA_STEP.fullmatch, section(lines, "compile")) if m]
        total = len(matches)
        self.assertEqual([(int(m.group(1)), int(m.group(2))) for m in matches],
                         [(n, total) for n in range(1, total + 1)], section(lines, "compile"))
        return [m.group(3) for m in matches]

    def test_a_changed_kit_source_is_compiled_and_linked_and_nothing_else(self):
        kit = os.path.join(self.temp, "kit")
        shutil.copytree(KIT, kit)
        first = self.ninja_steps(self.build_ok(kit))
        self.assertTrue([step for step in first if "/Duskmere_units/" in step], first)
        # The kit's own sources are compiled a few at a time, one unity file
        # per batch, named by its number.
        core_batch = "Building CXX object game/CMakeFiles/dm_game_core.dir/Unity/unity_*_cxx.cxx.o"
        runtime_batch = "Building CXX object sh4/CMakeFiles/zr_sh4_runtime.dir/Unity/unity_*_cxx.cxx.o"
        self.assertTrue([step for step in first if fnmatch.fnmatchcase(step, core_batch)], first)

        game = "Linking CXX executable Duskmere"
        core = "Linking CXX static library game/libdm_game_core.a"
        # (what changes in the kit, the build and link lines the next run shows)
        cases = [(None, []),
                 ("game/settings.cpp", [core_batch, core, game]),
                 ("game/main.cpp", ["Building CXX object CMakeFiles/Duskmere.dir/game/main.cpp.o", game]),
                 ("sh4/bus.cpp", [runtime_batch, "Linking CXX static library sh4/libzr_sh4_runtime.a", game])]
        for changed, expected in cases:
            with self.subTest(changed=changed):
                if changed:
                    with open(os.path.join(kit, *changed.split("/")), "a", encoding="utf-8") as f:
                        f.write("\n// changed between two builds\n")
                lines = self.build_ok(kit)
                self.assertNotIn(RESET, lines)
                self.assertIn("generated C++ is current", lines)
                steps = self.ninja_steps(lines)
                self.assertEqual([s for s in steps if "/Duskmere_units/" in s or "cmake_pch" in s], [],
                                 "the translated code is rebuilt")
                self.assertEqual(len(steps), len(expected), steps)
                for step, pattern in zip(steps, expected):
                    self.assertTrue(fnmatch.fnmatchcase(step, pattern), (steps, expected))


if __name__ == "__main__":
    BUILDER, RECOMP, GDI, KIT, STANDIN_KIT = (os.path.abspath(a) for a in sys.argv[1:6])
    del sys.argv[1:6]
    unittest.main(verbosity=2)
