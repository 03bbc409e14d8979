#!/bin/bash
# Runs a command with DISPLAY set to an Xvfb of its own, and stops that Xvfb
# afterwards. Xvfb picks a free display number itself (-displayfd), so tests
# running at the same time never race for one, as `xvfb-run -a` can.
#   with-xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
# Under Wine, a prefix's session outlives its last program by a moment, and
# its desktop keeps the display (or the lack of one) that it started with: a
# program started in that moment joins it and finds no display of its own,
# so Vulkan and windows fail. The Windows tests run one at a time in
# DM_WINEPREFIX, so the session of the test before is waited out first, and
# this test's own before its Xvfb goes.
wait_for_wine_session() {
  if [ -n "${DM_WINEPREFIX:-}" ] && command -v wineserver > /dev/null; then
    WINEPREFIX="$DM_WINEPREFIX" wineserver -w > /dev/null 2>&1 || true
  fi
}
wait_for_wine_session
work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'wait_for_wine_session; kill "$xvfb" 2> /dev/null || true; wait "$xvfb" 2> /dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2> /dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' < "$work/display")"
"$@"
