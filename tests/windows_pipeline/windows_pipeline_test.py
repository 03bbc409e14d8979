#!/usr/bin/env python3
"""The Windows pipeline under Wine: the real dm-builder.exe turns the sample
disc into an installed game in a folder whose name holds non-ASCII characters
and spaces, through every step.

Visual Studio is a fake one (the compiler discovery tests' vswhere.exe, a
vcvars64.bat that Wine's cmd.exe runs, a ninja.exe file) whose cmake.exe is a
stand-in: it checks the arguments it receives, prints Ninja's counters and
hands over a Duskmere.exe built from the kit and the sample game's translated
boot file, so verify runs the real game (Wine's Vulkan, under the Xvfb that
CTest starts for this test), and the installed game plays with no gamepad
connected. A second run into the same folder carries the
player's files over, and the new installation held open by another program
delays the move into place without failing it; a third, whose stage stays
held for longer than the install tries, fails with one line and leaves the
old installation and its save in place.

With --programs, console programs instead (KallistiOS's examples): for each,
a disc holding it as its boot file, the builder told through its test hooks
to take that file as its edition, the stand-in handing over the game built
from that program's translation (--console-game NAME=Duskmere.exe; the
builder's own translation must be the text it was built from,
--console-translation NAME=DIR), and the installed game played: hello's serial lines on its standard output and its
exit code, video-bfont's screenshot, pvr-strided-texture's and cpp-dcplib's
screenshots set against the reference emulator's frames, vmu-pkg's save on the
memory card, sound-multi-stream's recording and sound-cdda-basic's (the
disc's music, copied by the builder). What each must print and how long it
runs are console_programs.py's table.

    windows_pipeline_test.py --builder dm-builder.exe --recomp dm-recomp.exe
        --game Duskmere.exe --cmake STANDIN.exe --helper pipeline_helper.exe
        --vswhere fake_vswhere.exe --disc sample.gdi --kit KIT
    windows_pipeline_test.py --builder dm-builder.exe --recomp dm-recomp.exe
        --cmake STANDIN.exe --helper pipeline_helper.exe --vswhere fake_vswhere.exe
        --kit KIT --programs DIR --console-game hello=Duskmere.exe
        --console-translation hello=GENERATED --console-game video-bfont=Duskmere.exe
        --console-translation video-bfont=GENERATED

With DM_KEEP=1 in the environment the test's temporary folder stays."""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "console_programs"))
import console_programs  # noqa: E402  (what each program prints and runs for; its discs)

ARGS = None
WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine-run.sh")
VC_TOOLS = "14.38.33130"
STEPS = ["validate", "toolchain", "disc", "identity", "extract", "recompile", "configure", "compile", "package",
         "verify", "install", "done"]
README = ("Duskmere Recompiled - instalado pelo Duskmere-Recompiler\r\n"
          "Controles: Enter = Start, Z = A, X = B, A = X, S = Y, setas = analogico, I/J/K/L = direcional, "
          "Esc = sair.\r\n"
          "Som pelo dispositivo padrao do Windows; Duskmere.exe --mute desliga o som.\r\n"
          "Os arquivos em data\\ vem do seu disco; nao distribua esta pasta.\r\n")
SAVES_DOCUMENTS = ("# Duskmere: onde ficam os saves. \"instalacao\" = pasta save do jogo;\r\n"
                   "# \"documentos\" = Documentos\\Vellport\\Duskmere\\saves.\r\n"
                   "saves = \"documentos\"\r\n")


def win(path):
    """The Windows form of a Unix path: Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


WINDOWS_GUI = 2


def pe_subsystem(image):
    """The Subsystem field of a PE image's optional header."""
    header = struct.unpack_from("<I", image, 0x3C)[0]
    return struct.unpack_from("<H", image, header + 24 + 68)[0]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def png_picture(path):
    """The width, height and rows (filter bytes dropped) of an 8-bit RGB PNG
    without interlacing, every chunk's CRC checked and the rows unfiltered
    (filter type 0, as the game writes them)."""
    data = read(path)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at, header, idat = 8, None, b""
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if struct.unpack_from(">I", data, at + 8 + length)[0] != zlib.crc32(kind + body):
            raise ValueError("chunk %r has a wrong CRC" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour_type, compression, filtering, interlace = header
    if (depth, colour_type, compression, filtering, interlace) != (8, 2, 0, 0, 0):
        raise ValueError("not 8-bit RGB without interlacing: %r" % (header,))
    raw = zlib.decompress(idat)
    row = 1 + 3 * width
    if len(raw) != row * height:
        raise ValueError("%d bytes of rows for %d x %d" % (len(raw), width, height))
    if any(raw[y * row] != 0 for y in range(height)):
        raise ValueError("a row with a filter")
    return width, height, [raw[y * row + 1:(y + 1) * row] for y in range(height)]


class FakeVisualStudio(unittest.TestCase):
    """A root folder with a fake Visual Studio whose cmake.exe is the
    stand-in, a LOCALAPPDATA, and the builder's output folder in it."""

    def setUp(self):
        self.root = root = tempfile.mkdtemp(prefix="dm winpipe ")
        self.addCleanup(self.remove_root)
        self.program_files = os.path.join(root, "Program Files (x86)")
        installer = os.path.join(self.program_files, "Microsoft Visual Studio", "Installer")
        self.vs_root = os.path.join(root, "VS Fake", "2022", "Community")
        tools = os.path.join(self.vs_root, "Common7", "IDE", "CommonExtensions", "Microsoft", "CMake")
        self.cmake = os.path.join(tools, "CMake", "bin", "cmake.exe")
        self.ninja = os.path.join(tools, "Ninja", "ninja.exe")
        os.makedirs(installer)
        shutil.copy(ARGS.vswhere, os.path.join(installer, "vswhere.exe"))
        write(os.path.join(installer, "vswhere-output.txt"), win(self.vs_root) + "\r\n")
        write(os.path.join(self.vs_root, "VC", "Auxiliary", "Build", "vcvars64.bat"),
              "@echo off\r\nset VCToolsVersion=%s\r\n" % VC_TOOLS)
        os.makedirs(os.path.dirname(self.cmake))
        shutil.copy(ARGS.cmake, self.cmake)
        write(self.ninja, "")
        self.local_app_data = os.path.join(root, "App D\u00e2ta", "Local")
        os.makedirs(self.local_app_data)
        self.out = os.path.join(root, "Sa\u00edda do jogo \u2713 dir")
        self.marks = os.path.join(root, "marks")
        os.makedirs(self.marks)
        self.disc = ARGS.disc
        self.builder_variables = {}

    def remove_root(self):
        if os.environ.get("DM_KEEP"):
            print("kept", self.root, file=sys.stderr)
        else:
            shutil.rmtree(self.root)

    # The programs under Wine.

    def wine(self, *command):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        return [WINE_RUN, ARGS.helper, *command], env

    def hand_over(self, game):
        """The stand-in cmake.exe hands over `game` from now on."""
        write(os.path.join(os.path.dirname(self.cmake), "standin-game.txt"), win(game) + "\n")

    def builder(self, *options, **variables):
        variables = {"ProgramFiles(x86)": win(self.program_files), "LOCALAPPDATA": win(self.local_app_data),
                     **self.builder_variables, **variables}
        command, env = self.wine("run-with", *("%s=%s" % item for item in variables.items()), "--",
                                 win(ARGS.builder), "--disc", win(self.disc), "--out", win(self.out),
                                 "--kit", win(ARGS.kit), "--recomp", win(ARGS.recomp), *options)
        return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                encoding="utf-8")

    def builder_waiting_once_moved_aside(self, run, *options):
        """A builder run that waits once it has moved the old installation
        aside, until the file `held` (returned with the process) exists."""
        paused = os.path.join(self.marks, "paused-" + run)
        held = os.path.join(self.marks, "held-" + run)
        builder = self.builder(*options, DM_TEST_WAIT_AT="install-moved-aside", DM_TEST_PAUSE_FILE=win(paused),
                               DM_TEST_RESUME_FILE=win(held))
        while not os.path.exists(paused):
            if builder.poll() is not None:
                self.fail("the builder ended before it moved the old installation aside: %r" % (builder.communicate(),))
            time.sleep(0.1)
        return builder, held

    def finish(self, process):
        out, err = process.communicate(timeout=600)
        self.assertEqual((process.returncode, err), (0, ""), out)
        return out.splitlines()

    # What the runs leave.

    def installed(self, *name):
        return os.path.join(self.out, "Duskmere", *name)

    def log(self):
        data = read(os.path.join(self.out, ".dm-build", "builder.log"))
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "builder.log is written in text mode: CR LF")
        return data.decode("utf-8").split("\r\n")[:-1]

    def build_folder(self):
        digest = hashlib.sha256(win(self.out).encode("utf-8")).hexdigest()[:16]
        return os.path.join(self.local_app_data, "DuskmereRecomp", "build", digest)

    def cmake_calls(self):
        """The stand-in's record: each call's arguments and the compiler version of its environment."""
        text = read(os.path.join(os.path.dirname(self.cmake), "cmake-calls.txt")).decode("utf-8")
        return [call.split("\n") for call in text.split("\n\n") if call]

    def expected_cmake_calls(self):
        folder = win(self.build_folder())
        configure = [win(self.cmake), "-S", win(ARGS.kit), "-B", folder, "-G", "Ninja",
                     "-DCMAKE_MAKE_PROGRAM=" + win(self.ninja), "-DCMAKE_BUILD_TYPE=Release",
                     "-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded", "-DBUILD_TESTS=OFF", "-DBUILD_TESTING=OFF",
                     "-DDM_ENABLE_VULKAN=ON", "-DDM_PORTABLE_COMPILER=OFF",
                     "-DDM_GENERATED_DIR=" + win(os.path.join(self.out, ".dm-build", "generated"))]
        build = [win(self.cmake), "--build", folder, "--target", "Duskmere"]
        version = "VCToolsVersion=" + VC_TOOLS
        return [configure + [version], build + [version]]

    def check_installation(self, game, boot):
        self.assertEqual(read(self.installed("Duskmere.exe")), read(game))
        self.assertEqual(pe_subsystem(read(game)), WINDOWS_GUI, "the game opens no console window")
        self.assertEqual(read(self.installed("LEIA-ME.txt")), README.encode("ascii"))
        self.assertTrue(os.path.isfile(self.installed("data", "disc.index")))
        self.assertEqual(read(self.installed("data", "files", "1ST_READ.BIN")), read(boot))
        self.assertEqual(sorted(os.listdir(self.out)), [".dm-build", "Duskmere"])
        self.assertEqual(sorted(os.listdir(os.path.join(self.out, ".dm-build"))),
                         ["1ST_READ.BIN", "build.lock", "builder.log", "generated"])

    def first_build(self, what, game, boot):
        """The builder's first run into the output folder, the stand-in
        handing over `game`: every step, its log and the stand-in's calls as
        they should be, and the game installed with the disc's boot file.
        Returns the log's lines."""
        self.hand_over(game)
        started = time.monotonic()
        lines = self.finish(self.builder())
        print("\n%s: built in %.1f s" % (what, time.monotonic() - started), file=sys.stderr)
        installed = "installed: " + win(self.installed("Duskmere.exe"))
        self.assertEqual(lines[-2:], [installed, "ok"])
        self.assertEqual([line[3:] for line in lines if line.startswith("== ")], STEPS)

        log = self.log()
        # builder.log opens during validate: it holds every step line from toolchain on.
        self.assertEqual([line[3:] for line in log if line.startswith("== ")], STEPS[1:])
        self.assertEqual(log[:3], ["disc: " + win(self.disc), "kit: " + win(ARGS.kit), "== toolchain"])
        self.assertIn("compiler: %s (MSVC %s)" % (win(self.vs_root), VC_TOOLS), log)
        configure = log.index("== configure")
        self.assertEqual(log[configure + 1], "vulkan renderer: enabled (vulkan-1.dll at run time)")
        compile_lines = log[log.index("== compile") + 1:log.index("== package")]
        self.assertEqual([line[:5] for line in compile_lines], ["[1/3]", "[2/3]", "[3/3]"])
        # The stand-in cannot print this: the real game did, at its first frame.
        verify_lines = log[log.index("== verify") + 1:log.index("== install")]
        self.assertTrue(any(line.startswith("verify ok: frame 1 ") for line in verify_lines), verify_lines)
        self.assertEqual(log[-1], installed)
        self.assertNotIn("build cache made for another kit or compiler: starting it again", log)

        self.assertEqual(self.cmake_calls(), self.expected_cmake_calls())
        self.assertEqual(read(os.path.join(self.build_folder(), "dm-cache-identity.txt")),
                         ("kit=%s\ncompiler=%s\n" % (win(ARGS.kit), win(self.vs_root))).encode("utf-8"))
        self.check_installation(game, boot)
        self.assertFalse(os.path.exists(self.installed("instalacao.toml")))
        return log

    def play(self, *options):
        """The installed game run as a player starts it from a command
        prompt, its standard output and error read here."""
        command, env = self.wine("run-with", "--", win(self.installed("Duskmere.exe")), *options)
        return subprocess.run(command, env=env, capture_output=True, encoding="utf-8", timeout=300)


SAMPLE_BOOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples", "game", "1ST_READ.BIN")


class WindowsPipeline(FakeVisualStudio):
    def first_run(self):
        return len(self.first_build("first run", ARGS.game, SAMPLE_BOOT))

    def play_with_no_pad(self):
        """The installed game played for half a second, as a player starts it:
        Wine's XInput has no pad to give, and the game says so and plays on."""
        result = self.play("--frames", "30", "--mute")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stderr.splitlines()
        self.assertIn("Duskmere: gamepad: none connected", lines)
        self.assertTrue(any(line.startswith("Duskmere: stats: 30 frames") for line in lines), lines)

    def second_run_with_a_held_file(self, log_lines_before):
        """Run two: the player's files carried over, saves to Documents, and a
        stage held open at the moment it is to move into place."""
        write(self.installed("save", "slot 1", "deep", "progress.sav"), b"\x00\x01save\xff")
        write(self.installed("controles.txt"), "Start = Space\r\n")
        write(self.installed("player-notes.txt"), "gone with the backup")
        started = time.monotonic()
        builder, held = self.builder_waiting_once_moved_aside("2", "--progresso-launcher", "--saves-documentos")
        self.second_builder_is_refused(builder)
        # The stage folder itself, opened without delete sharing: Wine's rename
        # of a folder ignores handles on the files inside it (Windows does not),
        # but not a handle on the folder.
        stage = os.path.join(self.out, ".dm-build", "stage")
        command, env = self.wine("hold-open", win(stage), "3", win(held))
        locker = subprocess.Popen(command, env=env)
        # Watch until both end: the installation may appear only once the
        # helper has removed its signal file, which it does before it lets go.
        held_at = released_at = installed_at = None
        # One more look after both have ended: the move may land between the
        # last look and the builder's exit.
        while True:
            ended = builder.poll() is not None and locker.poll() is not None
            now = time.monotonic()
            installed = os.path.exists(self.installed())
            holding = os.path.exists(held)
            if held_at is None and holding:
                held_at = now
            if held_at is not None and released_at is None and not holding:
                released_at = now
            if installed and installed_at is None:
                installed_at = now
                self.assertIsNotNone(released_at, "the stage moved into place while it was held open")
            if ended:
                break
            time.sleep(0.05)
        self.assertEqual(locker.returncode, 0)
        lines = self.finish(builder)
        self.assertIsNotNone(installed_at)
        print("second run %.1f s; the stage was held %.1f s, the installation appeared %.1f s after its release"
              % (time.monotonic() - started, released_at - held_at, installed_at - released_at), file=sys.stderr)

        compile_progress = [line.split(" ")[1] for line in lines if line.endswith(" Compiling the game")]
        self.assertEqual(compile_progress, ["0.380", "0.560", "0.740", "0.920"])
        self.assertEqual(lines[-2:], ["progress 1.000 Done", "ok"])

        log = self.log()[log_lines_before:]
        self.assertIn("generated C++ is current", log)
        self.assertNotIn("build cache made for another kit or compiler: starting it again", log)
        self.assertTrue(any(line.startswith("verify ok: frame 1 ") for line in log), log)
        self.assertEqual(self.cmake_calls(), self.expected_cmake_calls() * 2)
        self.check_installation(ARGS.game, SAMPLE_BOOT)
        self.assertEqual(read(self.installed("save", "slot 1", "deep", "progress.sav")), b"\x00\x01save\xff")
        self.assertEqual(read(self.installed("controles.txt")), b"Start = Space\r\n")
        self.assertFalse(os.path.exists(self.installed("player-notes.txt")))
        self.assertEqual(read(self.installed("instalacao.toml")), SAVES_DOCUMENTS.encode("ascii"))

    def second_builder_is_refused(self, running):
        """Another dm-builder.exe into the folder while `running` builds there:
        refused with one line, the running build's log untouched."""
        log = os.path.join(self.out, ".dm-build", "builder.log")
        log_before = read(log)
        refused = self.builder()
        out, err = refused.communicate(timeout=300)
        message = "another build is running in " + win(self.out)
        self.assertEqual((refused.returncode, err), (1, "build failed: " + message + "\n"))
        self.assertEqual(out.splitlines(), ["== validate", "error: " + message])
        self.assertEqual(read(log), log_before)
        self.assertIsNone(running.poll(), "the running build ended before the second one was refused")

    def third_run_held_for_the_whole_run(self):
        """Run three: the stage held open from the moment it is to move into
        place until long after the install's attempts end. The run fails with
        one line and Windows' own text, and the old installation is back in
        place with the player's save."""
        write(self.installed("save", "slot 1", "deep", "progress.sav"), b"kept while held")
        log_lines_before = len(self.log())
        builder, held = self.builder_waiting_once_moved_aside("3")
        stage = os.path.join(self.out, ".dm-build", "stage")
        command, env = self.wine("hold-open", win(stage), "20", win(held))
        started = time.monotonic()
        locker = subprocess.Popen(command, env=env)
        # The builder's 21 attempts take about ten seconds. Once it has said
        # why it failed it ends, and its output closes, while the stage is
        # still held: nothing of the builder (nor of Wine) waits for the hold.
        output = []
        reader = threading.Thread(target=lambda: output.append(builder.stdout.read()))
        reader.start()
        err = builder.stderr.readline()
        said = time.monotonic()
        builder.wait(timeout=120)
        err += builder.stderr.read()
        reader.join(timeout=120)
        closed = time.monotonic()
        builder.stdout.close()
        builder.stderr.close()
        still_held = os.path.exists(held)
        out = output[0] if output else ""
        print("third run: the builder said why %.1f s into a hold of 20 s; it ended and its output closed %.1f s later"
              % (said - started, closed - said), file=sys.stderr)
        self.assertTrue(still_held, "the builder's end waited for the held stage to be let go")
        self.assertEqual(locker.wait(timeout=120), 0)
        prefix = "build failed: cannot move the package into place: "
        self.assertEqual(builder.returncode, 1, out)
        self.assertTrue(err.startswith(prefix) and err.endswith("\n") and err.count("\n") == 1, err)
        reason = err[len(prefix):-1].strip()
        # Windows' text for a folder held open, not the standard library's
        # "Input/output error" for every failed rename.
        self.assertTrue(reason and "Input/output" not in reason, reason)
        log = self.log()[log_lines_before:]
        self.assertEqual(log[-1], "error: cannot move the package into place: " + reason)
        self.assertIn("the new package stays in " + win(stage), log)
        self.assertIn("the old installation is back in " + win(self.installed()), log)
        self.assertTrue(os.path.isdir(stage))
        self.assertEqual([name for name in os.listdir(self.out) if name.startswith("Duskmere.old-")], [])
        self.assertEqual(read(self.installed("Duskmere.exe")), read(ARGS.game))
        self.assertEqual(read(self.installed("save", "slot 1", "deep", "progress.sav")), b"kept while held")

    def test_sample_disc_to_an_installed_game_twice(self):
        log_lines = self.first_run()
        self.play_with_no_pad()
        self.second_run_with_a_held_file(log_lines)
        self.third_run_held_for_the_whole_run()


class WindowsConsolePrograms(FakeVisualStudio):
    def install_program(self, name):
        """The program `name` on a disc of its own, turned by the builder
        (its edition that program's boot file) into an installed game, the
        stand-in handing over the game built from its translation. Returns
        the program's row of console_programs.py's table and the builder's
        log."""
        program = console_programs.PROGRAMS[name]
        boot = os.path.join(ARGS.programs, name + ".bin")
        console_programs.CORPUS = ARGS.programs
        self.disc = console_programs.make_disc(name, program, os.path.join(self.root, "disc " + name))
        self.builder_variables = {"DM_TEST_EDITION_BOOT_SIZE": str(os.path.getsize(boot)),
                                  "DM_TEST_EDITION_BOOT_SHA256": hashlib.sha256(read(boot)).hexdigest()}
        log = self.first_build(name, ARGS.console_games[name], boot)
        self.check_same_translation(ARGS.console_translations[name])
        return program, log

    def check_same_translation(self, built_from):
        """The stand-in hands over a game built beforehand: it is the game
        the builder would have built only if the builder's dm-recomp.exe
        wrote, for this disc, the text that game was compiled from (the
        builder's copy also holds its own cache keys)."""
        generated = os.path.join(self.out, ".dm-build", "generated")
        files = [os.path.relpath(os.path.join(folder, name), built_from)
                 for folder, _, names in os.walk(built_from) for name in names]
        self.assertIn("dispatch.cpp", files)
        for name in files:
            self.assertTrue(read(os.path.join(generated, name)) == read(os.path.join(built_from, name)),
                            "the builder's translation differs from the game's in " + name)

    def timed_play(self, name, *options):
        started = time.monotonic()
        result = self.play("--deterministic", "--mute", *options)
        print("%s: played in %.1f s, exit code %d; its standard output:\n%s" %
              (name, time.monotonic() - started, result.returncode, result.stdout), file=sys.stderr)
        return result

    def test_hello_prints_on_standard_output_and_ends(self):
        program, _ = self.install_program("hello")
        result = self.timed_play("hello", "--frames", str(program.frames))
        self.assertEqual(result.returncode, program.exit, result.stderr)
        # The serial port's lines, whole and in order, on standard output
        # (the game is a window program: they reach a console or a pipe only
        # through the handles it was started with), none on standard error.
        lines = result.stdout.splitlines()
        at = 0
        for line in program.success:
            self.assertIn(line, lines[at:], result.stdout)
            at = lines.index(line, at) + 1
            self.assertNotIn(line, result.stderr)
        for line in program.failure:
            self.assertNotIn(line, result.stdout)

    def test_video_bfont_draws_its_picture(self):
        program, log = self.install_program("video-bfont")
        # In a folder whose name has a space; the name itself in ASCII, as the
        # game takes its arguments in the system's code page.
        shot = os.path.join(self.root, "shot.png")
        result = self.timed_play("video-bfont", "--frames", str(program.frames), "--screenshot", win(shot))
        self.assertEqual(result.returncode, 0, result.stderr)
        width, height, rows = png_picture(shot)
        # The size of the first frame that verify saw on the display.
        verify = [line for line in log if line.startswith("verify ok: frame 1 ")]
        self.assertIn("(%d x %d)" % (width, height), verify[0])
        colours = {row[x:x + 3] for row in rows for x in range(0, len(row), 3)}
        self.assertGreater(len(colours), 1, "the screenshot is of one colour")
        print("video-bfont: screenshot %d x %d, %d colours" % (width, height, len(colours)), file=sys.stderr)

    def check_rendered_frame(self, name):
        """A program of the graphics chip: its screenshot at the frame its row
        names shows what the reference emulator's frame shows, by the same
        measure as on Linux; the digest of its pixels is printed, to be set
        beside the Linux run's."""
        program, _ = self.install_program(name)
        shot = os.path.join(self.root, "shot.png")
        options = ["--frames", str(program.frames), "--screenshot", win(shot)]
        if program.shot_frame:
            options += ["--screenshot-frame", str(program.shot_frame)]
        result = self.timed_play(name, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        console_programs.REFERENCES = os.path.join(os.path.dirname(os.path.abspath(ARGS.programs)), "references")
        share = console_programs.differing_share(shot, os.path.join(console_programs.REFERENCES, name, "frame.png"))
        self.assertLessEqual(share, program.reference, "%.1f %% of the pixels differ from the reference" % (100 * share))
        _, _, rows = png_picture(shot)
        print("%s: %.2f %% of the pixels differ from the reference frame; pixels sha256 %s" %
              (name, 100 * share, hashlib.sha256(b"".join(rows)).hexdigest()), file=sys.stderr)

    def test_pvr_strided_texture_draws_its_chessboard(self):
        self.check_rendered_frame("pvr-strided-texture")

    def test_cpp_dcplib_draws_its_texture_fonts(self):
        self.check_rendered_frame("cpp-dcplib")

    def test_vmu_pkg_saves_to_the_memory_card(self):
        """START, from an input script, makes vmu-pkg write TESTFILE to the
        card in slot A1: the card's file in the installed game's save folder
        holds it after the game has ended, and a second run lists it."""
        program, _ = self.install_program("vmu-pkg")
        script = os.path.join(self.root, "start.txt")
        write(script, program.input)
        result = self.timed_play("vmu-pkg", "--frames", str(program.frames), "--input", win(script))
        self.assertEqual(result.returncode, program.exit, result.stderr)
        for line in program.success:
            self.assertIn(line, result.stdout)
        card = self.installed("save", "vmu_a1.bin")
        self.assertIn("TESTFILE", console_programs.card_files(card) or [], "the card file %s" % card)
        again = self.timed_play("vmu-pkg", "--frames", "300")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn("TESTFILE", console_programs.card_files(card) or [])

    def test_sound_multi_stream_records_both_streams(self):
        """--record under Wine: 16-bit stereo at 44,100 Hz, one frame of
        sound per vblank of the run, and the streams heard."""
        program, _ = self.install_program("sound-multi-stream")
        record = os.path.join(self.root, "sound.wav")
        result = self.timed_play("sound-multi-stream", "--frames", str(program.frames), "--record", win(record))
        self.assertEqual(result.returncode, 0, result.stderr)
        data = read(record)
        channels, rate, _, _, bits = struct.unpack_from("<HIIHH", data, 22)
        self.assertEqual((data[:4], data[8:12], channels, rate, bits), (b"RIFF", b"WAVE", 2, 44100, 16))
        seconds = (len(data) - 44) / 4 / 44100.0
        self.assertAlmostEqual(seconds, program.frames / 59.94, delta=0.5)
        loudest = console_programs.loudest_sample(record)
        self.assertGreaterEqual(loudest, 1000, "the recording is silent")
        print("sound-multi-stream: %.2f s recorded, loudest sample %d" % (seconds, loudest), file=sys.stderr)

    def test_sound_cdda_basic_plays_the_discs_music(self):
        """The builder under Wine copies the disc's audio track into the
        game, whose drive plays it: the recording holds the track's tone."""
        program, log = self.install_program("sound-cdda-basic")
        self.assertTrue(any("1 audio track extracted" in line for line in log), log)
        record = os.path.join(self.root, "sound.wav")
        result = self.timed_play("sound-cdda-basic", "--frames", str(program.frames), "--record", win(record))
        self.assertEqual(result.returncode, 0, result.stderr)
        frequency, seconds, peak = console_programs.tone_heard(record)
        print("sound-cdda-basic: %.1f Hz for %.2f s, peak %d" % (frequency, seconds, peak), file=sys.stderr)
        self.assertAlmostEqual(frequency, program.cd_tone[0], delta=program.cd_tone[0] * 0.02)
        self.assertAlmostEqual(seconds, program.cd_tone[1], delta=0.05)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    sample = ("game", "disc")
    paths = ("builder", "recomp", "cmake", "helper", "vswhere", "kit")
    for name in paths + sample:
        parser.add_argument("--" + name)
    parser.add_argument("--programs", help="folder of the console programs' .bin files: run those instead")
    parser.add_argument("--console-game", action="append", default=[], metavar="NAME=EXE",
                        help="the game built from console program NAME's translation")
    parser.add_argument("--console-translation", action="append", default=[], metavar="NAME=DIR",
                        help="the translation (dm-recomp's output) that game was built from")
    ARGS, rest = parser.parse_known_args()
    needed = paths + (("programs",) if ARGS.programs else sample)
    missing = [name for name in needed if getattr(ARGS, name) is None]
    if missing:
        parser.error("missing " + ", ".join("--" + name for name in missing))
    for name in needed:
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    for option in ("console_game", "console_translation"):
        named = {}
        for pair in getattr(ARGS, option):
            name, equals, path = pair.partition("=")
            if not equals:
                parser.error("--%s takes NAME=PATH, not %s" % (option.replace("_", "-"), pair))
            named[name] = os.path.abspath(path)
        setattr(ARGS, option + "s", named)
    default = "WindowsConsolePrograms" if ARGS.programs else "WindowsPipeline"
    unittest.main(argv=[sys.argv[0], *rest], defaultTest=default, verbosity=2)
