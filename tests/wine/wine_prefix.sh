#!/bin/sh
# Creates, or ends, the throwaway Wine prefix that the Windows tests run in,
# with one wineserver kept alive between the test programs.
# Usage: wine_prefix.sh create|end PREFIX   (WINEDEBUG and WINEDLLOVERRIDES
# come from the environment)
set -eu
action=$1
WINEPREFIX=$2
export WINEPREFIX

case $action in
create)
  # A server still running on an earlier prefix of the same name would keep
  # its registry alive.
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # Lingers 30 s after its last client; "-p 30" would mean for ever. It
  # and the prefix's services outlive this script, so they get none of its
  # output streams: ctest would wait for those to close.
  log=$WINEPREFIX.log
  wineserver -p30 </dev/null >"$log" 2>&1
  if ! wineboot -i </dev/null >>"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  ;;
end)
  wineserver -k 2>/dev/null || true
  ;;
*)
  echo "usage: $0 create|end PREFIX" >&2
  exit 2
  ;;
esac
