#!/bin/bash
# A screenshot (PNG) of a built game's window: starts Xvfb on a free display,
# runs the game there for a few seconds, takes the whole screen with xwd and
# ImageMagick's convert, and stops everything it started.
#
#   tools/screenshot-game.sh [options] GAMEFOLDER OUT.png [-- GAME ARGUMENTS...]
#
#   --wine          run the Windows build (Duskmere.exe) under Wine
#   --program NAME  the program in GAMEFOLDER (default Duskmere, or
#                   Duskmere.exe with --wine)
#   --title TEXT    a word of the window's title to wait for (default Duskmere)
#   --keys "K ..."  keys to press once the window shows (xdotool names, e.g.
#                   "Return" or "alt+Return"), each held 0.2 s, 0.5 s apart
#   --seconds N     how long the window runs before the shot (default 4)
#   --screen WxH    the Xvfb screen (default 1024x768)
#
# The game runs with GAMEFOLDER as its working folder, as a player starts it.
# Under Wine the prefix is DM_WINEPREFIX, else a cached one of this script
# (made once, so later shots start in seconds).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
wine=0
program=""
title=Duskmere
keys=""
prefix=""
seconds=4
screen=1024x768

usage() { echo "usage: $0 [--wine] [--program NAME] [--title TEXT] [--keys KEYS] [--seconds N] [--screen WxH] GAMEFOLDER OUT.png [-- ARGS...]" >&2; exit 2; }
die() { echo "screenshot-game: $*" >&2; exit 1; }

positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --wine) wine=1 ;;
    --program) [ $# -ge 2 ] || usage; program="$2"; shift ;;
    --title) [ $# -ge 2 ] || usage; title="$2"; shift ;;
    --keys) [ $# -ge 2 ] || usage; keys="$2"; shift ;;
    --seconds) [ $# -ge 2 ] || usage; seconds="$2"; shift ;;
    --screen) [ $# -ge 2 ] || usage; screen="$2"; shift ;;
    --) shift; break ;;
    -*) usage ;;
    *) positional+=("$1") ;;
  esac
  shift
done
[ ${#positional[@]} -eq 2 ] || usage
folder="$(cd "${positional[0]}" 2>/dev/null && pwd)" || die "no such game folder: ${positional[0]}"
out="${positional[1]}"
[[ "$seconds" =~ ^[0-9]+([.][0-9]+)?$ ]] || die "--seconds takes a number: $seconds"
[[ "$screen" =~ ^[0-9]+x[0-9]+$ ]] || die "--screen takes WxH: $screen"
if [ -z "$program" ]; then
  if [ $wine -eq 1 ]; then program=Duskmere.exe; else program=Duskmere; fi
fi
[ -f "$folder/$program" ] || die "no $program in $folder"
for tool in Xvfb xwd convert xdotool; do
  command -v "$tool" > /dev/null || die "$tool is missing (tools/install-deps.sh installs it)"
done

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2> /dev/null || true; wait "$game_pid" 2> /dev/null || true; fi
  # Wine leaves the program and wineserver running past the wine process: end this prefix's.
  if [ -n "$prefix" ]; then WINEPREFIX="$prefix" wineserver -k 2> /dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; wait "$xvfb_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display itself and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2> /dev/null || { cat "$work/xvfb.log" >&2; die "Xvfb did not start"; }
  sleep 0.1
done
[ -s "$work/display" ] || die "Xvfb gave no display number"
export DISPLAY=":$(tr -d '[:space:]' < "$work/display")"

if [ $wine -eq 1 ]; then
  prefix="${DM_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/duskmere-screenshot/wineprefix}"
  mkdir -p "$(dirname "$prefix")"
  (cd "$folder" && DM_WINEPREFIX="$prefix" exec "$root/tools/wine-run.sh" "./$program" "$@") > "$work/game.log" 2>&1 &
else
  (cd "$folder" && exec "./$program" "$@") > "$work/game.log" 2>&1 &
fi
game_pid=$!

# Wait for the game's window (Wine's first start in a new prefix takes a while).
shown=0
for _ in $(seq 600); do
  if ! kill -0 "$game_pid" 2> /dev/null; then
    cat "$work/game.log" >&2
    die "$program ended before its window could be taken"
  fi
  if window="$(xdotool search --onlyvisible --name "$title" 2> /dev/null | head -1)" && [ -n "$window" ]; then
    shown=1
    break
  fi
  sleep 0.2
done
[ $shown -eq 1 ] || { cat "$work/game.log" >&2; die "$program showed no window in 120 s"; }
sleep 1  # its first frames
# Each key is held for a few frames: a game that reads held buttons once a
# frame must see it down.
for key in $keys; do
  xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool keydown "$key"
  sleep 0.2
  xdotool keyup "$key"
  sleep 0.5
done
sleep "$seconds"
kill -0 "$game_pid" 2> /dev/null || { cat "$work/game.log" >&2; die "$program ended before the shot"; }

mkdir -p "$(dirname "$out")"
xwd -root -silent > "$work/screen.xwd"
convert "xwd:$work/screen.xwd" "png:$out"
echo "screenshot-game: $out ($program on $DISPLAY)"
