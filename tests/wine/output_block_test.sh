#!/bin/sh
# regdel.exe gathers its lines in its output block and writes them when the
# block is full or the program ends, even where the runtime would write each
# line at once: on a character device. On the README's sample tree, whose
# lines fill no block, with standard output on /dev/null and Wine's relay
# trace on, the exe must write after its last registry call alone. Without
# the block (app/main.cpp's setvbuf) it writes as it goes, and this fails.
# Runs in the Wine prefix that WINEPREFIX names, where HKCU\Software\TestDir
# must be proved absent first.
# Usage: output_block_test.sh REGDEL_EXE
set -u
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Absent: HKCU\Software can be listed, and TestDir is not among its keys.
absent() {
  wine reg query 'HKCU\Software' >"$work/software" 2>&1 || return 2
  ! tr -d '\r' <"$work/software" | grep -qixF 'HKEY_CURRENT_USER\Software\TestDir'
}
absent
case $? in
  0) ;;
  2) echo "FAIL: cannot list HKCU\\Software, so cannot prove the target absent"; exit 1 ;;
  *) echo "FAIL: HKCU\\Software\\TestDir exists before the test: leaving it alone"; exit 1 ;;
esac

for key in 'one' 'two' 'two\three'; do
  wine reg add "HKCU\\Software\\TestDir\\$key" /f >/dev/null 2>&1 || {
    echo "FAIL: reg add could not build the tree"
    wine reg delete 'HKCU\Software\TestDir' /f >/dev/null 2>&1
    exit 1
  }
done

WINEDEBUG=+relay wine "$exe" >/dev/null 2>"$work/relay"
if ! absent; then
  echo "FAIL: regdel.exe left the tree it was given; removing it"
  wine reg delete 'HKCU\Software\TestDir' /f >/dev/null 2>&1
  exit 1
fi

# The relay trace's thread of regdel.exe: the one that opens the target.
thread=$(grep -m1 'Call advapi32\.RegOpenKeyExW(.*L"Software\\\\TestDir"' "$work/relay" | cut -d: -f1)
if [ -z "$thread" ]; then
  echo "FAIL: the relay trace shows no open of the target"
  exit 1
fi
grep -n "^$thread:Call " "$work/relay" >"$work/calls"
writes=$(grep -c ':Call KERNEL32\.WriteFile(' "$work/calls")
last_call=$(grep -E ':Call (advapi32\.Reg|ntdll\.NtDeleteKey)' "$work/calls" | tail -1 | cut -d: -f1)
early=$(grep ':Call KERNEL32\.WriteFile(' "$work/calls" | awk -F: -v last="$last_call" '$1 < last' | wc -l)
if [ "$writes" -eq 0 ] || [ "$early" -ne 0 ]; then
  echo "FAIL: regdel.exe wrote its lines to a character device in $writes writes, $early of them before" \
    "its last registry call: its lines were not gathered in its output block (app/main.cpp)"
  exit 1
fi
echo "regdel.exe wrote its lines in $writes write(s), after its last registry call"
