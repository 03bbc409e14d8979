#!/bin/bash
# Keys pressed in the game's window arrive named as controles.txt spells them,
# Alt+Enter flagged with Alt, and Escape ends the pattern program. Runs inside
# an X display (with-xvfb.sh); xdotool types into the window. (The right-hand
# modifiers are left out: xdotool presses the left one along with them.)
#   keys_test.sh PROGRAM [RUNNER]   (RUNNER: e.g. tools/wine-run.sh)
set -euo pipefail
program="$1"
runner="${2:-}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

${runner:+"$runner"} "$program" --seconds 120 > "$out" 2>&1 &
pid=$!
window=""
for _ in $(seq 600); do
  window="$(xdotool search --onlyvisible --name "Duskmere platform pattern" 2> /dev/null | head -1 || true)"
  [ -n "$window" ] && break
  kill -0 "$pid" 2> /dev/null || { cat "$out"; echo "the program ended before its window showed"; exit 1; }
  sleep 0.2
done
[ -n "$window" ] || { echo "no window"; kill "$pid"; exit 1; }
sleep 1
xdotool windowfocus --sync "$window"
xdotool key --delay 150 a z 0 9 F1 F12 space Return Tab BackSpace Up Down Left Right \
  Shift_L Control_L ctrl+x alt+Return Escape
wait "$pid" || { cat "$out"; echo "the program failed"; exit 1; }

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
actual="$(grep '^key ' "$out" | tr -d '\r')"
if [ "$actual" != "$expected" ]; then
  echo "keys differ (expected, then actual):"
  diff <(echo "$expected") <(echo "$actual") || true
  cat "$out"
  exit 1
fi
echo "all keys named as expected"
