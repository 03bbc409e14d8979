#!/bin/sh
# KallistiOS's pvrmark benchmarks as a player's game runs them: real time,
# two cores (taskset -c 0,1), no sound, the frames shown off-screen through
# Mesa's CPU Vulkan driver (lavapipe). pvrmark raises its polygon count while
# it holds its frame rate and prints, every 5 s, "Average Frame Rate: ~F fps
# (P pps)"; this prints those lines, the best polygon rate held at 55 frames
# a second or more, and, with perf, where the time went: the translated
# code, the tile accelerator, the render (ISP, TSP, textures, framebuffer)
# and the rest (the kit's machine, Vulkan, the system).
#
#   bench/pvr/run.sh GAME_FOLDER [SECONDS]
#       GAME_FOLDER holds an installed pvrmark game (Duskmere and data/).
#   bench/pvr/run.sh --build BUILD_DIR [SECONDS]
#       first builds pvr-pvrmark and pvr-pvrmark-strips-direct from
#       ../shared/dreamcast with BUILD_DIR's dm-builder (a build of this
#       repository with its tests) through tests/console_programs, then
#       measures both. SECONDS defaults to 60.
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"

if [ "${1:-}" = "--build" ]; then
  [ $# -ge 2 ] || { echo "usage: run.sh --build BUILD_DIR [SECONDS]" >&2; exit 2; }
  build="$(cd "$2" && pwd)"
  seconds="${3:-60}"
  cmake --build "$build" --target dm-builder dm-recomp >/dev/null
  work="$build/bench-pvr"
  python3 "$root/tests/console_programs/console_programs.py" --builder "$build/console/dm-builder" \
    --programs "${DM_CONSOLE_PROGRAMS:-$root/../shared/dreamcast/programs}" --work "$work" \
    pvr-pvrmark pvr-pvrmark-strips-direct
  for name in pvr-pvrmark pvr-pvrmark-strips-direct; do
    echo "== $name"
    "$0" "$work/$name/out/Duskmere" "$seconds"
  done
  exit 0
fi

[ $# -ge 1 ] || { echo "usage: run.sh GAME_FOLDER [SECONDS] | run.sh --build BUILD_DIR [SECONDS]" >&2; exit 2; }
folder="$(cd "$1" && pwd)"
seconds="${2:-60}"
frames=$((seconds * 60))
icd=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
[ -f "$icd" ] && export VK_ICD_FILENAMES="$icd"
unset DISPLAY WAYLAND_DISPLAY
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cd "$folder"
if command -v perf >/dev/null 2>&1; then
  taskset -c 0,1 perf record -q -F 499 -o "$out/perf.data" -- ./Duskmere --mute --frames "$frames" \
    >"$out/run.out" 2>"$out/run.err" || true
else
  echo "(perf is not installed: no split of the time)"
  taskset -c 0,1 ./Duskmere --mute --frames "$frames" >"$out/run.out" 2>"$out/run.err" || true
fi
# pvrmark rubs its line out with carriage returns and spaces first.
tr -d '\r' <"$out/run.out" | sed 's/^ *//' >"$out/lines"
grep -E 'Beginning new test|Average Frame Rate' "$out/lines" || { cat "$out/run.err"; exit 1; }
grep -E '^Duskmere: .*frames' "$out/run.err" || true
sed -n 's/.*Average Frame Rate: ~\([0-9.]*\) fps (\([0-9]*\) pps).*/\1 \2/p' "$out/lines" |
  awk '$1 >= 55 && $2 > best { best = $2; at = $1 }
       END { if (best) printf "best held: %d pps at %.1f fps\n", best, at; else print "no test held 55 fps" }'
[ -f "$out/perf.data" ] || exit 0
# Samples by symbol, classed by what the symbol belongs to.
perf report -q -i "$out/perf.data" --no-children --sort dso,sym --stdio 2>/dev/null | awk '
  /%/ {
    share = $1; sub(/%/, "", share); line = $0
    if (line ~ /TileAccelerator|ObjectLists::|TaFifo|stripVertex/) ta += share
    else if (line ~ /Renderer|shadePixel|fbPack|FramebufferWriter|::pack$|interpolate|setupTriangle|colourOf|ObjectListReader|Texture|texel|sample|Fog|Isp|Tsp|YuvConverter/) render += share
    else if (line ~ /zr_sh4_page_loop|dm::image::|zr::sh4::/) code += share
    else if (line ~ /Duskmere/) machine += share
    else other += share
  }
  END {
    printf "time: translated code %.1f %%, tile accelerator %.1f %%, render %.1f %%, machine %.1f %%, Vulkan and system %.1f %%\n",
           code, ta, render, machine, other
  }'
