#!/bin/sh
# Creates, or ends, the throwaway Wine prefix that the Windows tests run in,
# with one wineserver kept alive between the test programs. Given a
# program, create writes what it prints for --prefix-hives into the prefix's
# user.reg before the server that the tests use starts: registry states only
# a hive file holds, loaded as the server loads its hive.
# Usage: wine_prefix.sh create PREFIX [PROGRAM] | end PREFIX   (WINEDEBUG and
# WINEDLLOVERRIDES come from the environment)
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
  if [ $# -ge 3 ]; then
    hives=$(wine "$3" --prefix-hives </dev/null 2>>"$log" | tr -d '\r')
    if [ -z "$hives" ]; then
      cat "$log"
      exit 1
    fi
    # The server saves the registry as it ends, and the next one reads it.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    printf '%s\n' "$hives" >>"$WINEPREFIX/user.reg"
    wineserver -p30 </dev/null >>"$log" 2>&1
    # The prefix's services start again here, without the output streams of
    # the first test.
    if ! wineboot </dev/null >>"$log" 2>&1; then
      cat "$log"
      exit 1
    fi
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
