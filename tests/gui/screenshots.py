#!/usr/bin/env python3
"""Screenshots of the window builder under Wine and Xvfb: the idle window in
Portuguese and in English, and a build waiting in its configure step.

    screenshots.py BUILD_DIR OUT_DIR"""
import os
import sys
import time

from gui_driver import Session, winpath, write_bytes

LOG, STEP = 21, 18


def main(build, out):
    os.makedirs(out, exist_ok=True)
    session = Session([os.path.join(build, "gui", "Duskmere-Recompiler.exe"),
                       os.path.join(build, "console", "dm-builder.exe"),
                       os.path.join(build, "translator", "sh4", "dm-recomp.exe")],
                      os.path.join(build, "tests", "gui", "gui_probe.exe"), os.path.join(build, "fake_vswhere.exe"),
                      os.path.join(os.path.dirname(__file__), "..", "..", "samples", "make-disc.py"),
                      os.path.join(build, "wineprefix-screenshots"), virtual_desktop=True)
    try:
        for language, name in (("pt-BR", "idle-pt.png"), ("en-US", "idle-en.png")):
            write_bytes(session.settings_file(), f"language={language}\r\n".encode())
            gui = session.start("--disc", winpath(session.disc), "--out", winpath(os.path.join(session.temp, "out")))
            time.sleep(1)
            session.screenshot(os.path.join(out, name))
            gui.ask("close")
            gui.exit_code()

        session.install_visual_studio(wait=True)
        write_bytes(session.settings_file(), b"language=pt-BR\r\n")
        gui = session.start("--disc", winpath(session.disc), "--out", winpath(os.path.join(session.temp, "out")))
        gui.ask("click 13")
        log = gui.wait_text(LOG, lambda t: "stand-in cmake waiting" in t, 180)
        if "stand-in cmake waiting" not in log:
            raise SystemExit("the build did not reach its configure step:\n" + log)
        time.sleep(1)
        session.screenshot(os.path.join(out, "building-pt.png"))
        gui.ask("click 14")
        gui.box(60)
        gui.ask("answer 1")
        gui.ask("close")
        gui.exit_code()
    finally:
        session.close()
    for name in ("idle-pt.png", "idle-en.png", "building-pt.png"):
        print(os.path.join(out, name))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
