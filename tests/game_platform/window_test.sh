#!/bin/bash
# The game's window, driven from outside as a player would (natively SDL2,
# under Wine the Win32 window):
# - the picture keeps its 4:3 shape when the window does not: the pattern
#   program's window is resized to 800x300 and then to 400x600; the picture
#   must fill the height (or width) with black bars on the other sides, its
#   colour bars where the 4:3 picture puts them (xwd and ImageMagick read
#   the pixels);
# - keys typed into it (xdotool) arrive named as controles.txt spells them,
#   Alt+Enter flagged with Alt, and Escape ends the program. (The right-hand
#   modifiers are left out: xdotool presses the left one along with them.)
# Runs inside an X display (with-xvfb.sh).
#   window_test.sh PROGRAM [RUNNER]   (RUNNER: e.g. tools/wine-run.sh)
set -euo pipefail
program="$1"
runner="${2:-}"
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2> /dev/null; rm -rf "$work"' EXIT

${runner:+"$runner"} "$program" --seconds 900 > "$work/out" 2>&1 &
pid=$!
window=""
for _ in $(seq 600); do
  window="$(xdotool search --onlyvisible --name "Duskmere platform pattern" 2> /dev/null | head -1 || true)"
  [ -n "$window" ] && break
  kill -0 "$pid" 2> /dev/null || { cat "$work/out"; echo "the program ended before its window showed"; exit 1; }
  sleep 0.2
done
[ -n "$window" ] || { echo "no window"; exit 1; }

pixel() { # x y: the colour there, as ImageMagick writes it
  convert "$work/shot.xwd" -format "%[pixel:p{$1,$2}]" info:
}
problems=""
check() { # x y colour what [not]
  local got
  got="$(pixel "$1" "$2")"
  if { [ "${5:-}" = not ] && [ "$got" = "$3" ]; } || { [ "${5:-}" != not ] && [ "$got" != "$3" ]; }; then
    problems+="  at $1,$2 ($4): expected ${5:+not }$3, got $got"$'\n'
  fi
}
# Resizes the window, then takes it until the checks (a function) pass: a
# loaded machine may take a while to show frames of the new size. After a
# minute the last shot's problems are the test's failures.
failures=0
shoot_until() { # width height checks
  xdotool windowsize "$window" "$1" "$2"
  for _ in $(seq 120); do
    sleep 0.5
    problems=""
    xwd -id "$window" -silent > "$work/shot.xwd"
    if [ "$(convert "$work/shot.xwd" -format '%w %h' info:)" != "$1 $2" ]; then
      problems="  the window is not $1x$2"$'\n'
      continue
    fi
    "$3"
    [ -z "$problems" ] && return
  done
  echo "window $1x$2:"
  printf '%s' "$problems"
  failures=$((failures + 1))
}
black="srgb(0,0,0)"
white="srgb(255,255,255)"
red="srgb(255,0,0)"
blue="srgb(0,0,255)"

# Wider than 4:3: a 400x300 picture at x 200..599, black bars left and right.
# Its colour bars (the top two thirds) are 50 pixels wide each.
wide() {
  check 100 150 "$black" "left bar"
  check 700 150 "$black" "right bar"
  check 195 100 "$black" "just left of the picture"
  check 210 100 "$white" "first colour bar"
  check 475 50 "$red" "sixth colour bar"
  check 525 50 "$blue" "seventh colour bar"
  check 590 250 "$black" "grey ramp's light end" not
  check 610 250 "$black" "just right of the picture"
}
shoot_until 800 300 wide

# Taller than 4:3: a 400x300 picture at y 150..449, black bars above and below.
tall() {
  check 200 75 "$black" "top bar"
  check 200 525 "$black" "bottom bar"
  check 25 145 "$black" "just above the picture"
  check 25 160 "$white" "first colour bar"
  check 275 200 "$red" "sixth colour bar"
  check 325 200 "$blue" "seventh colour bar"
  check 200 440 "$black" "grey ramp" not
  check 200 455 "$black" "just below the picture"
}
shoot_until 400 600 tall

# Keys, last: Escape ends the program.
xdotool windowfocus --sync "$window"
xdotool key --delay 150 a z 0 9 F1 F12 space Return Tab BackSpace Up Down Left Right \
  Shift_L Control_L ctrl+x alt+Return Escape
wait "$pid" || { cat "$work/out"; echo "the program failed"; exit 1; }
pid=""

expected="key A
key Z
key 0
key 9
key F1
key F12
key Space
key Enter
key Tab
key Backspace
key Up
key Down
key Left
key Right
key LShift
key LCtrl
key LCtrl
key X
key Alt+LAlt
key Alt+Enter
key Escape"
actual="$(grep '^key ' "$work/out" | tr -d '\r')"
if [ "$actual" != "$expected" ]; then
  echo "keys differ (expected, then actual):"
  diff <(echo "$expected") <(echo "$actual") || true
  cat "$work/out"
  exit 1
fi
[ $failures -eq 0 ] || { cat "$work/out"; exit 1; }
echo "the picture kept 4:3 in both windows, and all keys came named as expected"
