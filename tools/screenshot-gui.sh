#!/bin/sh
# Screenshots (PNG) of the window builder under Xvfb and Wine: idle in
# Portuguese and in English, and during a build (a stand-in cmake that waits).
#
#   tools/screenshot-gui.sh [WINDOWS_BUILD_DIR [OUT_DIR]]
#
# The build folder must hold the window builder, dm-builder, dm-recomp and the
# test helpers (gui_probe, fake_vswhere); the default is build/windows.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/windows}"
out="${2:-$build/screenshots}"
ninja -C "$build" -j "${DM_JOBS:-2}" Duskmere-Recompiler dm-builder dm-recomp gui_probe fake_vswhere
exec python3 "$root/tests/gui/screenshots.py" "$build" "$out"
