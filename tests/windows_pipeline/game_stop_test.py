#!/usr/bin/env python3
"""The Windows game under Wine asked to end while it shows its frames: the
player closing its window ends it with 0; log-off (WM_QUERYENDSESSION and
WM_ENDSESSION) and the console's Ctrl+C and Ctrl+Break with 0xC000013A, the
code Windows gives a console program that Ctrl+C ends. The time each took
is printed, not asserted. Wine refuses to send console events from the
console it makes for a program started without a terminal: those cases
are then skipped, saying so.

    game_stop_test.py --game Duskmere.exe --helper pipeline_helper.exe --sample SAMPLE
        --make-folder make_game_folder.exe"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "wine-run.sh")
STOPPED = 0xC000013A


def win(path):
    """The Windows form of a Unix path: Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class GameStop(unittest.TestCase):
    CASES = [
        # how the game is asked, its exit code
        ("close", 0),
        ("end-session", STOPPED),
        ("ctrl-c", STOPPED),
        ("ctrl-break", STOPPED),
    ]

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="dm-game-stop ")
        cls.folder = os.path.join(cls.root, "Duskmere")
        sample = ARGS.sample
        files = ["1ST_READ.BIN=" + win(os.path.join(sample, "1ST_READ.BIN"))]
        files += ["DATA/%s=%s" % (name, win(os.path.join(sample, "data", name)))
                  for name in sorted(os.listdir(os.path.join(sample, "data")))]
        subprocess.run([WINE_RUN, ARGS.make_folder, win(cls.folder), *files], check=True, timeout=120)
        shutil.copy(ARGS.game, os.path.join(cls.folder, "Duskmere.exe"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def test_each_request_ends_the_game(self):
        for how, code in self.CASES:
            with self.subTest(how=how):
                result = subprocess.run([WINE_RUN, ARGS.helper, "stop-game", how, "--",
                                         win(os.path.join(self.folder, "Duskmere.exe")), "--mute"],
                                        capture_output=True, encoding="utf-8", errors="replace", timeout=120,
                                        env=dict(os.environ, LC_ALL="C.UTF-8"))
                lines = [line for line in result.stdout.splitlines() if line.startswith(("ended in", "still"))]
                print("\n%s: %s" % (how, lines), file=sys.stderr, end="")
                if result.returncode == 77:
                    self.skipTest("%s: %s" % (how, result.stdout.strip()))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertEqual(len(lines), 1, result.stdout)
                self.assertTrue(lines[0].endswith("with exit code 0x%08X" % code), result.stdout + result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("game", "helper", "sample", "make-folder"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
