#!/bin/bash
# The main job on a fresh Debian machine: installs what building needs, builds
# the programs and the sample disc, and turns the sample disc into an installed,
# self-tested game in build/demo/Duskmere (or the folder given).
#
#   tools/demo.sh [OUTPUT_FOLDER]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/demo}"
build="${DM_BUILD_ROOT:-$root/build}/release"
jobs="${DM_JOBS:-$(nproc)}"

"$root/tools/install-deps.sh"

echo "== building dm-builder, dm-recomp and the sample disc in $build"
mkdir -p "$(dirname "$build")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_BUILD_TESTS=OFF > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
ninja -C "$build" -j "$jobs" dm-builder dm-recomp dm_sample_disc

echo "== building the game from the sample disc into $out"
"$build/console/dm-builder" --disc "$build/samples/sample.gdi" --out "$out" \
  --kit "$root/kit" --recomp "$build/translator/sh4/dm-recomp"

cat <<TEXT

The game is installed in $out/Duskmere. Start it with:

  cd "$out/Duskmere" && ./Duskmere

Keys: Enter = Start, Z = A, X = B, arrows = stick, I/J/K/L = pad, F1 = settings,
Alt+Enter = full screen, Esc = quit (see LEIA-ME.txt and controles.txt).
TEXT
