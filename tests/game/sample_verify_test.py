#!/usr/bin/env python3
"""The sample game built into the game program passes its own --verify with
no display (Mesa's lavapipe renders off-screen), and runs 60 frames."""
import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--make-folder", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    folder = work / "Duskmere"
    sample = Path(args.sample)
    files = [f"1ST_READ.BIN={sample / '1ST_READ.BIN'}"]
    files += [f"DATA/{f.name}={f}" for f in sorted((sample / "data").iterdir())]
    subprocess.run([args.make_folder, str(folder)] + files, check=True)
    game = folder / Path(args.game).name
    shutil.copy2(args.game, game)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["HOME"] = str(work / "home")

    failures = []
    verify = subprocess.run([str(game), "--verify"], cwd=str(folder), env=env, capture_output=True, text=True,
                            timeout=60)
    print(verify.stdout + verify.stderr)
    if verify.returncode != 0 or "verify ok" not in verify.stdout:
        failures.append(f"--verify exited with {verify.returncode}")
    if (folder / "save").exists() or (work / "home" / ".local").exists():
        failures.append("--verify wrote a save")

    frames = subprocess.run([str(game), "--frames", "60", "--no-wait", "--mute"], cwd=str(folder), env=env,
                            capture_output=True, text=True, timeout=60)
    print(frames.stdout + frames.stderr)
    if frames.returncode != 0 or "stats: 60 frames" not in frames.stderr:
        failures.append(f"--frames 60 exited with {frames.returncode}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
