#!/usr/bin/env python3
"""The portable compiler with a real Zig (0.11.0, from tools/fetch-test-zig.sh),
on both targets.

linux: dm-builder --compilador-portatil turns the sample disc into an
installed game, from an empty user cache. The three archives are made from
the real programs (that Zig, this machine's CMake behind a launcher in the
CMake archive's layout, and this machine's Ninja) and served on 127.0.0.1
through the mirror variable; the test build takes their digests. The game
passes its own --verify and needs no library beyond the C library's. A second
run into the same folder provisions nothing and compiles nothing.

windows: the kit, configured with the toolchain file that the Windows builder
writes (its folder holding that Zig as zig/zig.exe) and CMAKE_SYSTEM_NAME
Windows, builds Duskmere.exe: a window program that needs only the system's
own DLLs and passes --verify under Wine with an X display.

    real_zig_test.py linux ZIG_FOLDER WORK DM_BUILDER DM_RECOMP SAMPLE_GDI KIT
    real_zig_test.py windows ZIG_FOLDER WORK DM_RECOMP TOOLCHAIN_TEXT MAKE_FOLDER SAMPLE KIT WINE_RUN WITH_XVFB

ZIG_FOLDER holds zig/zig; Zig's cache is DM_TEST_ZIG_CACHE, or ZIG_FOLDER/zig-cache."""
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import unittest
import zipfile
from pathlib import Path

from loopback_mirror import LoopbackMirror

ARGS = []
LABEL = "zig-0.13.0-cmake-3.30.5-ninja-1.12.1"

# What a game may need at run time: the system's own libraries, nothing that a
# player would have to install (SDL2 and Vulkan are loaded while it runs).
LINUX_LIBRARIES = {"libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "ld-linux-x86-64.so.2", "librt.so.1"}
WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "winmm.dll", "shell32.dll", "ole32.dll",
                "advapi32.dll", "ntdll.dll", "ws2_32.dll", "bcrypt.dll", "shlwapi.dll"}


def zig_environment(zig_folder):
    """Zig's own cache, apart from the user cache under test: DM_TEST_ZIG_CACHE
    when set (tools/test-all.sh keeps it in the user's cache, so that later
    runs skip Zig's build of its own libraries), else beside the Zig."""
    cache = os.environ.get("DM_TEST_ZIG_CACHE") or str(Path(zig_folder) / "zig-cache")
    return {"ZIG_GLOBAL_CACHE_DIR": cache, "ZIG_LOCAL_CACHE_DIR": cache}


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    return done.returncode, done.stdout + done.stderr


def needed_entries(program, objdump="objdump"):
    code, output = run([objdump, "-p", str(program)])
    if code != 0:
        raise AssertionError(output)
    return [m.group(1) for m in re.finditer(r"(?:NEEDED|DLL Name:)\s+(\S+)", output)]


# --- the mirror: the real programs as the three published archives ---

def zig_archive(zig_folder, work):
    """The real Zig under the top folder of the published archive, as tar.xz."""
    stage = Path(work) / "zig-stage"
    shutil.rmtree(stage, ignore_errors=True)
    top = stage / "zig-linux-x86_64-0.13.0"
    top.mkdir(parents=True)
    for entry in (Path(zig_folder) / "zig").iterdir():
        if entry.name != "zig-cache":
            os.symlink(entry, top / entry.name)
    archive = Path(work) / "zig.tar.xz"
    # -h follows the links: the archive holds the files themselves.
    subprocess.run(f"tar -C '{stage}' -chf - zig-linux-x86_64-0.13.0 | xz -0 -T2 > '{archive}'", shell=True,
                   check=True)
    shutil.rmtree(stage)
    return archive.read_bytes()


def cmake_archive():
    launcher = "#!/bin/sh\nexec %s \"$@\"\n" % shutil.which("cmake")
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w:gz") as archive:
        info = tarfile.TarInfo("cmake-3.30.5-linux-x86_64/bin/cmake")
        info.size = len(launcher)
        info.mode = 0o755
        archive.addfile(info, io.BytesIO(launcher.encode()))
    return buffer.getvalue()


def ninja_archive():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo("ninja")
        info.external_attr = 0o755 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, Path(shutil.which("ninja")).read_bytes())
    return buffer.getvalue()


class LinuxPipeline(unittest.TestCase):
    def test_the_sample_disc_becomes_a_verified_game_and_a_second_run_does_nothing(self):
        zig_folder, work, builder, recomp, gdi, kit = ARGS
        work = Path(work)
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        archives = [zig_archive(zig_folder, work), cmake_archive(), ninja_archive()]
        paths = ["/download/0.13.0/zig-linux-x86_64-0.13.0.tar.xz",
                 "/Kitware/CMake/releases/download/v3.30.5/cmake-3.30.5-linux-x86_64.tar.gz",
                 "/ninja-build/ninja/releases/download/v1.12.1/ninja-linux.zip"]
        server = self.enterContext(LoopbackMirror(zip(paths, archives)))

        env = dict(os.environ, **zig_environment(zig_folder),
                   XDG_CACHE_HOME=str(work / "user-cache"),
                   DM_BUILDER_CACHE=str(work / "compiler-cache"),
                   DM_PORTABLE_MIRROR=server.host,
                   DM_TEST_PORTABLE_SHA256=",".join(hashlib.sha256(a).hexdigest() for a in archives))
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        out = work / "out"
        command = [builder, "--disc", gdi, "--out", str(out), "--kit", kit, "--recomp", recomp,
                   "--compilador-portatil"]
        folder = work / "compiler-cache" / "compilador" / LABEL

        code, output = run(command, env=env, timeout=2400)
        lines = output.splitlines()
        self.assertEqual(code, 0, output[-6000:])
        self.assertIn("portable compiler ready: %s" % folder, lines)
        self.assertEqual(server.requests, dict.fromkeys(paths, 1))
        game = out / "Duskmere" / "Duskmere"
        self.assertTrue(game.is_file(), output[-3000:])

        code, verify = run([str(game), "--verify"], cwd=str(game.parent), env=env, timeout=120)
        self.assertEqual(code, 0, verify)
        self.assertIn("verify ok", verify)
        needed = needed_entries(game)
        self.assertTrue(set(needed) <= LINUX_LIBRARIES, needed)

        code, output = run(command, env=env, timeout=600)
        lines = output.splitlines()
        self.assertEqual(code, 0, output[-6000:])
        toolchain = lines.index("== toolchain")
        self.assertEqual(lines[toolchain + 1:toolchain + 3], ["portable compiler: %s" % folder, "== disc"])
        self.assertEqual(server.requests, dict.fromkeys(paths, 1))
        compile_lines = lines[lines.index("== compile") + 1:lines.index("== package")]
        # Ninja still re-checks the folder of translated sources; nothing is built.
        self.assertFalse([line for line in compile_lines if re.match(r"\[\d+/\d+\] (Building|Linking)", line)],
                         compile_lines)


class WindowsKit(unittest.TestCase):
    def test_the_kit_builds_a_verified_window_program(self):
        zig_folder, work, recomp, toolchain_text, make_folder, sample, kit, wine_run, with_xvfb = ARGS
        work = Path(work)
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        env = dict(os.environ, **zig_environment(zig_folder))

        # The compiler folder as the Windows builder lays it out, with this
        # Zig as zig.exe and wrappers that run it as the .cmd ones would.
        compiler = work / "compilador"
        (compiler / "zig").mkdir(parents=True)
        (compiler / "bin").mkdir()
        real_zig = Path(zig_folder) / "zig"
        os.symlink(real_zig / "zig", compiler / "zig" / "zig.exe")
        os.symlink(real_zig / "lib", compiler / "zig" / "lib")
        for tool in ("ar", "ranlib"):
            wrapper = compiler / "bin" / ("dm-%s.cmd" % tool)
            wrapper.write_text('#!/bin/sh\nexec "$(dirname "$0")/../zig/zig.exe" %s "$@"\n' % tool)
            wrapper.chmod(0o755)
        code, output = run([toolchain_text, "windows", str(compiler)])
        self.assertEqual(code, 0, output)
        self.assertIn("zig/zig.exe", (compiler / "dm-toolchain.cmake").read_text())
        cross = work / "windows.cmake"
        cross.write_text("set(CMAKE_SYSTEM_NAME Windows)\ninclude(\"%s\")\n" % (compiler / "dm-toolchain.cmake"))

        generated = work / "generated"
        code, output = run([recomp, str(Path(sample) / "1ST_READ.BIN"), str(generated)])
        self.assertEqual(code, 0, output)
        build = work / "build"
        code, output = run(["cmake", "-S", kit, "-B", str(build), "-G", "Ninja",
                            "-DCMAKE_MAKE_PROGRAM=" + shutil.which("ninja"), "-DCMAKE_BUILD_TYPE=Release",
                            "-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded", "-DBUILD_TESTS=OFF", "-DBUILD_TESTING=OFF",
                            "-DDM_ENABLE_VULKAN=ON", "-DCMAKE_TOOLCHAIN_FILE=" + str(cross),
                            "-DDM_GENERATED_DIR=" + str(generated)], env=env, timeout=1500)
        self.assertEqual(code, 0, output[-6000:])
        self.assertIn("no precompiled headers", output)
        code, output = run(["cmake", "--build", str(build), "--target", "Duskmere"], env=env, timeout=1800)
        self.assertEqual(code, 0, output[-6000:])
        exe = build / "Duskmere.exe"
        needed = [name.lower() for name in needed_entries(exe, "x86_64-w64-mingw32-objdump")]
        self.assertTrue(set(needed) <= WINDOWS_DLLS, needed)
        code, headers = run(["x86_64-w64-mingw32-objdump", "-p", str(exe)])
        self.assertIn("(Windows GUI)", headers)

        installed = work / "Duskmere"
        files = ["1ST_READ.BIN=%s" % (Path(sample) / "1ST_READ.BIN")]
        files += ["DATA/%s=%s" % (f.name, f) for f in sorted((Path(sample) / "data").iterdir())]
        code, output = run([make_folder, str(installed)] + files)
        self.assertEqual(code, 0, output)
        shutil.copy2(exe, installed / "Duskmere.exe")
        wine_env = dict(os.environ, DM_WINEPREFIX=str(work / "wineprefix"))
        code, output = run([with_xvfb, wine_run, str(installed / "Duskmere.exe"), "--verify"],
                           cwd=str(installed), env=wine_env, timeout=300)
        self.assertEqual(code, 0, output)
        self.assertIn("verify ok", output)


if __name__ == "__main__":
    mode = sys.argv[1]
    ARGS = sys.argv[2:]
    case = {"linux": LinuxPipeline, "windows": WindowsKit}[mode]
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
