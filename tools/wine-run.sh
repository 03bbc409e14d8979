#!/bin/sh
# Runs a Windows test program under Wine with a prefix of its own inside the
# build tree (DM_WINEPREFIX, or wineprefix beside the program), quietly.
set -e
prog="$1"
if [ -z "$WINEPREFIX" ]; then
  WINEPREFIX="${DM_WINEPREFIX:-$(cd "$(dirname "$prog")" && pwd)/wineprefix}"
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
