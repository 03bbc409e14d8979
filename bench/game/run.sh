#!/bin/sh
# Measures a built game: 600 frames rendered off-screen by Mesa's CPU Vulkan
# driver (lavapipe), without waiting for the 60 Hz tick and without sound,
# then frames per second and how each frame's time splits between the
# translated code, rendering (present) and waiting.
#
#   bench/game/run.sh GAME_FOLDER
#       GAME_FOLDER holds Duskmere (or Duskmere.exe, run under Wine) and data/.
#   bench/game/run.sh --sample BUILD_DIR
#       first builds the sample game (samples/game) with the kit's own
#       project in Release, as the builder does, into BUILD_DIR/bench-game,
#       using BUILD_DIR's dm-recomp and make_game_folder (a build of this
#       repository with its tests), then measures it.
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
frames="${DM_BENCH_FRAMES:-600}"

if [ "${1:-}" = "--sample" ]; then
  [ $# -eq 2 ] || { echo "usage: run.sh --sample BUILD_DIR" >&2; exit 2; }
  build="$(cd "$2" && pwd)"
  cmake --build "$build" --target dm-recomp make_game_folder -- -j2 >/dev/null
  work="$build/bench-game"
  rm -rf "$work/generated" "$work/Duskmere"
  mkdir -p "$work"
  "$build/translator/sh4/dm-recomp" "$root/samples/game/1ST_READ.BIN" "$work/generated" >/dev/null
  echo "building the sample game with the kit (Release; a few minutes on two cores)"
  cmake -S "$root/kit" -B "$work/kit-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
    -DBUILD_TESTING=OFF -DDM_ENABLE_VULKAN=ON -DDM_PORTABLE_COMPILER=OFF -DDM_GENERATED_DIR="$work/generated" >/dev/null
  cmake --build "$work/kit-build" --target Duskmere -- -j2 >/dev/null
  set -- 1ST_READ.BIN="$root/samples/game/1ST_READ.BIN"
  for f in "$root"/samples/game/data/*; do set -- "$@" "DATA/$(basename "$f")=$f"; done
  "$build/tests/game/make_game_folder" "$work/Duskmere" "$@"
  cp "$work/kit-build/Duskmere" "$work/Duskmere/"
  set -- "$work/Duskmere"
fi

[ $# -eq 1 ] || { echo "usage: run.sh GAME_FOLDER | run.sh --sample BUILD_DIR" >&2; exit 2; }
folder="$(cd "$1" && pwd)"
if [ -x "$folder/Duskmere" ]; then
  game="$folder/Duskmere"
elif [ -f "$folder/Duskmere.exe" ]; then
  game="$root/tools/wine-run.sh $folder/Duskmere.exe"
else
  echo "run.sh: no Duskmere or Duskmere.exe in $folder" >&2
  exit 2
fi

# lavapipe only, off-screen: the same CPU renderer on every machine.
icd=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
[ -f "$icd" ] && export VK_ICD_FILENAMES="$icd"
unset DISPLAY WAYLAND_DISPLAY
cd "$folder"
out="$($game --frames "$frames" --no-wait --mute 2>&1)" || { echo "$out"; exit 1; }
echo "$out" | grep -E '^Duskmere: (video|stats)'
echo "$out" | sed -n 's/^Duskmere: stats: \([0-9]*\) frames in \([0-9.]*\) s, \([0-9.]*\) frames\/s.*/frames per second: \3 (\1 frames in \2 s)/p'
