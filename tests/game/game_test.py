#!/usr/bin/env python3
"""End-to-end runs of the game program built around the kit's SH-4 test
program (programs/kit_test.c), whose MODE.TXT on the disc picks what it does:
every system call, exits, faults, saves under --verify, a save loop killed
while it writes, signals that ask the game to end, the game with SDL2's library hidden, and (with an X display
and --virtual-pad) a gamepad attached while the game runs."""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

ARGS = None
FAULT_EXIT = 70


class GameFolder:
    """A game installed in a fresh folder, with its own HOME and XDG_DATA_HOME."""

    def __init__(self, name, mode, boot=True, index=True):
        self.root = Path(ARGS.work) / name
        shutil.rmtree(self.root, ignore_errors=True)
        self.folder = self.root / "Duskmere"
        self.home = self.root / "home"
        self.data_home = self.root / "xdg-data"
        self.home.mkdir(parents=True)
        files = [f"MODE.TXT={self._write('mode.txt', mode)}",
                 f"DATA/HELLO.TXT={self._write('hello.txt', 'hello world')}"]
        if boot:
            files.append(f"1ST_READ.BIN={ARGS.program}")
        subprocess.run([ARGS.make_folder, str(self.folder)] + files, check=True)
        if not index:
            (self.folder / "data" / "disc.index").unlink()
        self.game = self.folder / Path(ARGS.game).name
        shutil.copy2(ARGS.game, self.game)

    def _write(self, name, text):
        path = self.root / "inputs" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return path

    def env(self, display=False):
        env = {k: v for k, v in os.environ.items() if display or k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=str(self.home), XDG_DATA_HOME=str(self.data_home))
        return env

    def run(self, *arguments, timeout=60, wrapper=(), env=None):
        # Started from another folder: the game finds its files beside itself.
        return subprocess.run([*wrapper, str(self.game), *arguments], cwd=str(self.root),
                              env=self.env() if env is None else env, capture_output=True, text=True,
                              timeout=timeout)

    def documents_saves(self):
        return self.data_home / "Vellport" / "Duskmere" / "saves"


def stderr_lines(result):
    """The game's own lines, without what the platform layer logs."""
    return [l for l in result.stderr.splitlines()
            if not l.startswith(("Duskmere: video:", "Duskmere: sound:", "Duskmere: gamepad:"))]


class SystemCalls(unittest.TestCase):
    def test_every_call_from_translated_code(self):
        game = GameFolder("calls", "calls")
        result = game.run("--mute", "--no-wait")
        self.assertEqual(result.returncode, 7, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "size 11", "read 5", "text world", "read_at_end 0", "missing -1", "parent -1", "absolute -1",
            "backslash -1", "drive -1", "save_before -1", "save_write 0", "save_read 10", "save_same 1",
            "save_bad_name -1", "registers_t0 0", "registers_t1 0", "audio 100", "input 0", "frame 1",
            "ticks_rise 1", "frame 2"])
        self.assertEqual((game.folder / "save" / "score.sav").read_bytes(), b"0123456789abcdef")
        # Defaults for the player's files, written once.
        self.assertIn("start = Enter", (game.folder / "controles.txt").read_text())
        self.assertIn("escala = 2", (game.folder / "configuracoes.toml").read_text())

    def test_saves_go_where_instalacao_toml_says(self):
        game = GameFolder("documents", "calls")
        (game.folder / "instalacao.toml").write_text('saves = "documentos"\n')
        result = game.run("--mute", "--no-wait")
        self.assertEqual(result.returncode, 7, result.stderr)
        self.assertEqual((game.documents_saves() / "score.sav").read_bytes(), b"0123456789abcdef")
        self.assertFalse((game.folder / "save").exists())

    def test_players_files_are_kept_and_bad_lines_reported_once(self):
        game = GameFolder("players-files", "return-code")
        (game.folder / "controles.txt").write_text("a = Hyper\n")
        (game.folder / "configuracoes.toml").write_text("escala = 9\n")
        result = game.run("--mute")
        self.assertEqual(result.returncode, 5, result.stderr)
        self.assertEqual((game.folder / "controles.txt").read_text(), "a = Hyper\n")
        self.assertEqual((game.folder / "configuracoes.toml").read_text(), "escala = 9\n")
        self.assertEqual(stderr_lines(result), [
            'Duskmere: configuracoes.toml line 1: bad value "9" for escala, default kept',
            'Duskmere: controles.txt line 1: unknown key "Hyper", ignored'])


class Exits(unittest.TestCase):
    def test_exit_call_and_return_give_the_exit_code(self):
        self.assertEqual(GameFolder("exit", "early-exit").run("--mute").returncode, 3)
        self.assertEqual(GameFolder("return", "return-code").run("--mute").returncode, 5)

    def test_verify_of_a_program_that_ends_before_its_first_frame_fails(self):
        result = GameFolder("verify-early", "early-exit").run("--verify")
        self.assertNotEqual(result.returncode, 0)
        self.assertNotIn("verify ok", result.stdout + result.stderr)
        self.assertIn("Duskmere: verify failed: the game ended (exit code 3) before its first frame",
                      result.stderr)

    def test_verify_stops_at_the_first_frame(self):
        result = GameFolder("verify-calls", "calls").run("--verify")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("verify ok", result.stdout)
        self.assertIn("input 0", result.stdout)
        self.assertNotIn("ticks_rise", result.stdout)
        self.assertNotIn("\nframe 1\n", result.stdout)


class Faults(unittest.TestCase):
    CASES = [
        ("bad-address", "system call 0x21 (write) at pc 0x8C01", "the 4 bytes at 0x00000010 are not all in RAM"),
        ("unknown-call", "unknown system call trapa #0x30 at pc 0x8C01", ""),
        ("oversized-frame", "system call 0x24 (present) at pc 0x8C01",
         "a frame of 641 x 24 pixels is not between 1 x 1 and 640 x 480"),
        ("bus-error", "SH-4 32-bit read from unmapped address 0x00000010", "(in the code entered at pc 0x8C01"),
        ("no-code", "no translated SH-4 code at address 0x8C800000", ""),
    ]

    def test_faults_end_the_game_with_one_line(self):
        for mode, start, rest in self.CASES:
            with self.subTest(mode=mode):
                result = GameFolder("fault-" + mode, mode).run("--mute")
                self.assertEqual(result.returncode, FAULT_EXIT, result.stderr)
                lines = stderr_lines(result)
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("Duskmere: " + start), lines[0])
                self.assertIn(rest, lines[0])

    def test_broken_installations(self):
        cases = [
            (GameFolder("no-index", "calls", index=False), "Duskmere: data/disc.index is missing"),
            (GameFolder("no-boot", "calls", boot=False), "Duskmere: the boot file 1ST_READ.BIN is not in data/files"),
        ]
        for game, line in cases:
            with self.subTest(line=line):
                result = game.run("--verify")
                self.assertEqual(result.returncode, FAULT_EXIT)
                self.assertEqual(stderr_lines(result), [line])


class Saves(unittest.TestCase):
    def test_verify_writes_no_save_anywhere(self):
        for where in ("instalacao", "documentos"):
            with self.subTest(where=where):
                game = GameFolder("verify-saves-" + where, "verify-saves")
                (game.folder / "instalacao.toml").write_text(f'saves = "{where}"\n')
                result = game.run("--verify")
                self.assertEqual(result.returncode, 0, result.stderr)
                # The write is seen by a later read of the same run...
                self.assertIn("save_write 0\nsave_read 4\n", result.stdout)
                self.assertIn("verify ok", result.stdout)
                # ...but reached no folder.
                self.assertFalse((game.folder / "save").exists())
                self.assertFalse(game.data_home.exists())
                self.assertEqual(list(game.home.iterdir()), [])

    def test_a_save_killed_while_written_leaves_the_old_one_whole(self):
        game = GameFolder("save-loop", "save-loop")
        save = game.folder / "save" / "loop.sav"
        rng = random.Random(9)
        for attempt in range(12):
            process = subprocess.Popen([str(game.game), "--mute"], cwd=str(game.root), env=game.env(),
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            self.assertEqual(process.stdout.readline(), b"saving\n")
            time.sleep(rng.uniform(0.0, 0.3))
            process.send_signal(signal.SIGKILL)
            process.wait()
            process.stdout.close()
            data = save.read_bytes()
            self.assertEqual(len(data), 65536, f"attempt {attempt}")
            self.assertEqual(data.count(data[0]), 65536, f"attempt {attempt}: a mixed save")


def start_game(game, arguments, env, ignore=()):
    """Starts the game as a shell's foreground job would: SIGINT, SIGTERM and
    SIGHUP at their defaults (a background job of a non-interactive shell,
    as CTest may be, starts with SIGINT ignored, and the game would keep
    that), except those in `ignore`."""
    def dispositions():
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN if number in ignore else signal.SIG_DFL)
    return subprocess.Popen([str(game.game), *arguments], cwd=str(game.root), env=env, preexec_fn=dispositions,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


STOP_CODES = {signal.SIGINT: 130, signal.SIGTERM: 143, signal.SIGHUP: 129}


class StopRequests(unittest.TestCase):
    """SIGINT, SIGTERM and SIGHUP sent to the running game end it, with the
    shell's code for that signal and one line saying why, whether it shows
    its frames in a window, off-screen with no display, with sound or muted;
    a save being written when the signal comes is finished first. The time
    from the signal to the end is printed, not asserted."""

    def stop(self, process, number, until="Duskmere: gamepad:"):
        """Reads standard error up to the line starting with `until` (by
        default the last one the game writes as it opens its display and
        pads: it then shows frames), sends the signal and returns the exit code,
        the rest of standard error and the time the game took to end."""
        seen = []
        for line in process.stderr if until else ():
            seen.append(line)
            if line.startswith(until):
                break
        else:
            if until:
                self.fail("the game ended before it ran: " + "".join(seen))
        sent = time.monotonic()
        process.send_signal(number)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            self.fail(f"still running 5 s after {signal.Signals(number).name}")
        took = time.monotonic() - sent
        rest = process.stderr.read()
        process.stdout.close()
        process.stderr.close()
        return process.returncode, "".join(seen) + rest, took

    def check_stopped(self, label, game, arguments, env, number):
        process = start_game(game, arguments, env)
        code, err, took = self.stop(process, number)
        name = signal.Signals(number).name
        print(f"\n{label} {' '.join(arguments)}: {name} ended the game in {took * 1000:.0f} ms",
              file=sys.stderr, end="")
        self.assertEqual(code, STOP_CODES[number], err)
        self.assertEqual(err.splitlines()[-1], f"Duskmere: ended by {name}", err)

    def test_each_signal_ends_the_game_off_screen(self):
        game = GameFolder("stop-off-screen", "input-log")
        for arguments in ([], ["--mute"]):
            for number in STOP_CODES:
                with self.subTest(arguments=arguments, signal=number):
                    self.check_stopped("off-screen", game, arguments, game.env(), number)

    def test_each_signal_ends_the_game_in_its_window(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("needs an X display")
        game = GameFolder("stop-window", "input-log")
        for number in STOP_CODES:
            with self.subTest(signal=number):
                self.check_stopped("window", game, ["--mute"], game.env(display=True), number)

    def test_a_save_being_written_is_finished_first(self):
        game = GameFolder("stop-save-loop", "save-loop")
        save = game.folder / "save" / "loop.sav"
        rng = random.Random(3)
        for attempt, number in enumerate([signal.SIGINT, signal.SIGTERM, signal.SIGHUP] * 2):
            with self.subTest(attempt=attempt, signal=number):
                process = start_game(game, ["--mute"], game.env())
                self.assertEqual(process.stdout.readline(), "saving\n")
                time.sleep(rng.uniform(0.0, 0.2))
                code, err, _ = self.stop(process, number, until="Duskmere: sound:")
                self.assertEqual(code, STOP_CODES[number], err)
                data = save.read_bytes()
                self.assertEqual(len(data), 65536)
                self.assertEqual(data.count(data[0]), 65536, "a mixed save")
                # The write in progress ended with its rename: nothing beside the save.
                self.assertEqual(sorted(p.name for p in save.parent.iterdir()), ["loop.sav"])

    def test_a_game_busy_in_its_own_code_is_ended_all_the_same(self):
        game = GameFolder("stop-spin", "spin")
        process = start_game(game, ["--mute"], game.env())
        self.assertEqual(process.stdout.readline(), "spinning\n")
        time.sleep(0.2)  # past the end of the write call that said so
        code, err, took = self.stop(process, signal.SIGTERM, until="Duskmere: sound:")
        print(f"\nbusy game: SIGTERM ended it in {took * 1000:.0f} ms", file=sys.stderr, end="")
        self.assertEqual(code, 143, err)
        self.assertEqual(err.splitlines()[-1], "Duskmere: ended by SIGTERM (the game did not stop by itself)")

    def test_an_inherited_ignored_sigint_stays_ignored(self):
        game = GameFolder("stop-ignored", "input-log")
        process = start_game(game, ["--mute"], game.env(), ignore=(signal.SIGINT,))
        for line in process.stderr:
            if line.startswith("Duskmere: gamepad:"):
                break
        process.send_signal(signal.SIGINT)
        with self.assertRaises(subprocess.TimeoutExpired):
            process.wait(timeout=0.5)
        code, err, _ = self.stop(process, signal.SIGTERM, until=None)
        self.assertEqual(code, 143, err)


SDL2 = "libSDL2-2.0.so.0"
# Mounts /dev/null over every file named before "--", then runs the rest; under
# unshare --mount only that command sees the files so hidden.
HIDE_FILES = 'while [ "$1" != -- ]; do mount --bind /dev/null "$1" || exit 125; shift; done; shift; exec "$@"'


def sdl2_files():
    """The files the dynamic loader would take SDL2's library from (its cache,
    symbolic links followed)."""
    ldconfig = shutil.which("ldconfig") or "/sbin/ldconfig"
    listing = subprocess.run([ldconfig, "-p"], capture_output=True, text=True).stdout
    return sorted({os.path.realpath(line.split("=>")[-1].strip())
                   for line in listing.splitlines() if line.split()[:1] == [SDL2]})


class WithoutSdl2(unittest.TestCase):
    """The game with SDL2's library hidden: --verify needs no SDL2; a run that
    wants sound or a window ends with one line saying SDL2 is missing."""
    MISSING = f"SDL2 could not be loaded ({SDL2}): "
    CASES = [
        # arguments, exit code, the one line on standard error: its start and what it holds
        (["--verify"], 0, None, None),
        ([], FAULT_EXIT, "Duskmere: " + MISSING, ""),  # sound is opened before the game starts
        (["--mute"], FAULT_EXIT, "Duskmere: system call 0x24 (present) at pc 0x8C01",
         ": the picture cannot be shown: " + MISSING),
    ]

    @classmethod
    def setUpClass(cls):
        if shutil.which("unshare") is None:
            raise unittest.SkipTest("SDL2 cannot be hidden: no unshare program")
        cls.hide = ["unshare", "--mount", "sh", "-c", HIDE_FILES, "hide-sdl2", *sdl2_files(), "--"]
        probe = subprocess.run(cls.hide + ["true"], capture_output=True, text=True)
        if probe.returncode != 0:
            raise unittest.SkipTest("SDL2 cannot be hidden: unshare --mount and mount --bind were refused "
                                    f"(they need root): {probe.stderr.strip()}")

    def test_verify_passes_and_a_run_says_sdl2_is_missing(self):
        for arguments, code, start, rest in self.CASES:
            with self.subTest(arguments=arguments):
                result = GameFolder("no-sdl2" + "".join(arguments), "calls").run(*arguments, wrapper=self.hide)
                self.assertEqual(result.returncode, code, result.stderr)
                lines = stderr_lines(result)
                if start is None:
                    self.assertIn("verify ok", result.stdout)
                    self.assertEqual(lines, [])
                else:
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertTrue(lines[0].startswith(start), lines[0])
                    self.assertIn(rest, lines[0])


class Gamepad(unittest.TestCase):
    """A pad attached through SDL2's virtual joysticks while the game shows
    frames in its window: its Start and its stick reach the game's input
    call, and pulling it out lets go of both."""
    START_STICK_RIGHT_UP = 0x817F0001  # Start, x +127, y -127

    def setUp(self):
        if not ARGS.virtual_pad or not os.environ.get("DISPLAY"):
            self.skipTest("needs an X display and the virtual pad (--virtual-pad)")

    def test_a_pad_plugged_in_plays_and_pulled_out_lets_go(self):
        game = GameFolder("gamepad", "input-log")
        env = game.env(display=True)
        env["LD_PRELOAD"] = ARGS.virtual_pad
        # The pad comes one second after the game looks for pads; it then
        # waits 30 of the game's frames, holds its buttons for 30 more and
        # goes. 400 frames leave room for all of that.
        result = game.run("--frames", "400", "--mute", env=env, timeout=90)
        self.assertEqual(result.returncode, 0, result.stderr)
        words = [int(line.split()[1]) for line in result.stdout.splitlines() if line.startswith("input ")]
        self.assertEqual(words, [0, self.START_STICK_RIGHT_UP, 0], result.stdout + result.stderr)
        said = [line for line in result.stderr.splitlines() if line.startswith(("Duskmere: gamepad:", "virtual pad:"))]
        self.assertEqual(said, ["Duskmere: gamepad: none connected",
                                "virtual pad: attaching",
                                "Duskmere: gamepad: Duskmere Test Pad connected",
                                "virtual pad: start and stick held",
                                "virtual pad: detaching",
                                "Duskmere: gamepad: Duskmere Test Pad disconnected"], result.stderr)
        video = [line for line in result.stderr.splitlines() if line.startswith("Duskmere: video:")]
        self.assertTrue(video and video[0].endswith(", window"), result.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--make-folder", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--virtual-pad", help="the preloaded virtual pad (virtual_pad.c)")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
