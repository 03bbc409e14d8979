#!/bin/sh
# Runs a Windows program under Wine, quietly, in a prefix of the build tree:
# DM_WINEPREFIX if set, else "wineprefix" in the nearest folder above the
# program that holds CMakeCache.txt, else beside the program. The prefix is
# made once, under a lock, so that Wine's first-start messages never mix with
# the program's own output.
set -e
prog="$1"
if [ -z "$WINEPREFIX" ]; then
  if [ -n "$DM_WINEPREFIX" ]; then
    WINEPREFIX="$DM_WINEPREFIX"
  else
    dir="$(cd "$(dirname "$prog")" && pwd)"
    tree="$dir"
    while [ "$tree" != "/" ] && [ ! -f "$tree/CMakeCache.txt" ]; do tree="$(dirname "$tree")"; done
    [ -f "$tree/CMakeCache.txt" ] || tree="$dir"
    WINEPREFIX="$tree/wineprefix"
  fi
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot --init > /dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9> "$WINEPREFIX.lock"
fi
# The first Wine program of a session starts Wine's own services (services.exe,
# winedevice.exe, plugplay.exe, rpcss.exe...), which inherit its standard error
# and live until the last Wine program of the prefix has ended, however
# unrelated: a caller reading that program's output to its end would wait for
# all of them. So when no wineserver runs yet, this starts one and boots the
# session with nothing of the caller's; the services then hold /dev/null.
if wineserver < /dev/null > /dev/null 2>&1; then
  wine cmd /c exit < /dev/null > /dev/null 2>&1 || true
fi
exec wine "$@"
