#!/usr/bin/env python3
"""The builder's end-to-end test (tests/end_to_end/end_to_end_test.py: verify,
install, the player's save kept, one build per output folder, a second run
from the CHD image compiling nothing) with a console program as the boot
file in place of the sample game.

    end_to_end_console.py DM_BUILDER DM_RECOMP KIT PROGRAMS_DIR NAME WORK

It makes the program's disc as the console programs' test does, a CHD image
of it with chdman, and tells the test build's dm-builder the program's
edition through its test hooks."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import console_programs  # noqa: E402


def main():
    builder, recomp, kit, programs, name, work = sys.argv[1:7]
    console_programs.CORPUS = os.path.abspath(programs)
    shutil.rmtree(work, ignore_errors=True)
    gdi = console_programs.make_disc(name, console_programs.PROGRAMS[name], os.path.join(work, "disc"))
    chd = os.path.join(work, name + ".chd")
    made = subprocess.run(["chdman", "createcd", "-i", gdi, "-o", chd], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if made.returncode != 0:
        raise SystemExit("end_to_end_console: chdman failed:\n" + made.stdout)
    environment = console_programs.edition_environment(name)
    test = os.path.join(HERE, "..", "end_to_end", "end_to_end_test.py")
    return subprocess.run([sys.executable, test, builder, recomp, kit, gdi, chd], env=environment).returncode


if __name__ == "__main__":
    sys.exit(main())
