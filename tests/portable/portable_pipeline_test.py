#!/usr/bin/env python3
"""Drives the real dm-builder with --compilador-portatil on the sample disc:
the toolchain step provisions the portable compiler from stand-in archives
that a loopback HTTP server serves (the mirror variable points there, the
test build takes the stand-ins' digests), and configure starts the folder's
CMake with the folder's toolchain file. The stand-in CMake records its
arguments and stops the run there. A second run finds the folder complete.

    portable_pipeline_test.py DM_BUILDER DM_RECOMP SAMPLE_GDI KIT"""
import hashlib
import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

from loopback_mirror import LoopbackMirror

BUILDER = RECOMP = GDI = KIT = None
LABEL = "zig-0.13.0-cmake-3.30.5-ninja-1.12.1"

STANDIN_CMAKE = """#!/bin/sh
printf '%s\\n' "$0" "$@" > "$DM_TEST_CMAKE_ARGUMENTS"
echo "stand-in cmake: the run stops at configure"
exit 1
"""


def tar_bytes(mode, entries):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode=mode) as archive:
        for name, text in entries:
            data = text.encode()
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mode = 0o755
            archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def zip_bytes(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, text in entries:
            info = zipfile.ZipInfo(name)
            info.external_attr = 0o755 << 16
            archive.writestr(info, text)
    return buffer.getvalue()


# Path on the publisher's host, and the archive's bytes, in table order.
ARCHIVES = [
    ("/download/0.13.0/zig-linux-x86_64-0.13.0.tar.xz",
     tar_bytes("w:xz", [("zig-linux-x86_64-0.13.0/zig", "#!/bin/sh\necho zig\n")])),
    ("/Kitware/CMake/releases/download/v3.30.5/cmake-3.30.5-linux-x86_64.tar.gz",
     tar_bytes("w:gz", [("cmake-3.30.5-linux-x86_64/bin/cmake", STANDIN_CMAKE)])),
    ("/ninja-build/ninja/releases/download/v1.12.1/ninja-linux.zip",
     zip_bytes([("ninja", "#!/bin/sh\necho ninja\n")])),
]


class PortableCompilerRun(unittest.TestCase):
    def setUp(self):
        self.temp_holder = tempfile.TemporaryDirectory()
        self.temp = self.temp_holder.name
        self.server = LoopbackMirror(ARCHIVES).__enter__()
        self.host = self.server.host
        self.folder = os.path.join(self.temp, "compiler cache", "compilador", LABEL)
        self.arguments_file = os.path.join(self.temp, "cmake-arguments.txt")
        # The unpacker, seen through a wrapper ahead of it on PATH that notes
        # the folder it was started in.
        self.unpacker_folders = os.path.join(self.temp, "unpacker-folders.txt")
        self.wrappers = os.path.join(self.temp, "wrappers")
        os.mkdir(self.wrappers)
        wrapper = os.path.join(self.wrappers, "bsdtar")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\npwd >> "%s"\nexec "%s" "$@"\n' % (self.unpacker_folders, shutil.which("bsdtar")))
        os.chmod(wrapper, 0o755)

    def tearDown(self):
        self.server.__exit__(None, None, None)
        self.temp_holder.cleanup()

    def build(self):
        env = dict(os.environ,
                   XDG_CACHE_HOME=os.path.join(self.temp, "xdg"),
                   DM_BUILDER_CACHE=os.path.join(self.temp, "compiler cache"),
                   DM_PORTABLE_MIRROR=self.host,
                   DM_TEST_PORTABLE_SHA256=",".join(hashlib.sha256(data).hexdigest() for _, data in ARCHIVES),
                   DM_TEST_CMAKE_ARGUMENTS=self.arguments_file,
                   PATH=self.wrappers + os.pathsep + os.environ["PATH"])
        args = [BUILDER, "--disc", GDI, "--out", os.path.join(self.temp, "out"), "--kit", KIT,
                "--recomp", RECOMP, "--compilador-portatil"]
        done = subprocess.run(args, capture_output=True, text=True, env=env, timeout=240)
        return done.returncode, done.stdout.splitlines()

    def test_toolchain_step_provisions_and_configure_uses_the_toolchain_file(self):
        code, lines = self.build()
        self.assertNotEqual(code, 0, lines)
        names = ["Zig 0.13.0", "CMake 3.30.5", "Ninja 1.12.1"]
        # Only Zig's publisher gives the Linux archive's size.
        shown = ["Zig 0.13.0 (44 MB)", "CMake 3.30.5", "Ninja 1.12.1"]
        expected = ["downloading %s from %s%s" % (name, self.host, path) for name, (path, _) in zip(shown, ARCHIVES)]
        expected += ["extracting " + name for name in names]
        expected += ["portable compiler ready: " + self.folder]
        start = lines.index("== toolchain") + 1
        self.assertEqual(lines[start:start + 7], expected)
        self.assertEqual(lines[start + 7], "== disc")
        self.assertIn("== configure", lines)
        self.assertIn("error: CMake configuration failed (see builder.log)", lines)

        with open(self.arguments_file) as f:
            arguments = f.read().splitlines()
        self.assertEqual(arguments[0], os.path.join(self.folder, "cmake", "bin", "cmake"))
        self.assertEqual(arguments[7], "-DCMAKE_MAKE_PROGRAM=" + os.path.join(self.folder, "ninja"))
        # Argument 14, the program being the first.
        self.assertEqual(arguments[13],
                         "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(self.folder, "dm-toolchain.cmake").replace("\\", "/"))
        self.assertEqual(self.server.requests, {path: 1 for path, _ in ARCHIVES})
        # The unpacker works in the build's work folder, as every child does.
        with open(self.unpacker_folders) as f:
            self.assertEqual(f.read().splitlines(), [os.path.join(self.temp, "out", ".dm-build")] * 3)

        code, lines = self.build()
        start = lines.index("== toolchain") + 1
        self.assertEqual(lines[start:start + 2], ["portable compiler: " + self.folder, "== disc"])
        self.assertEqual(self.server.requests, {path: 1 for path, _ in ARCHIVES})


if __name__ == "__main__":
    BUILDER, RECOMP, GDI, KIT = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1], verbosity=2)
