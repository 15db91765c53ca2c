#!/bin/bash
# What regdel.exe's output block does under Wine, and what its C runtime's
# start-up allocates: docs/results/output_block.md is this script's output.
# In a Wine prefix of its own inside the build tree, it
#  - runs regdel.exe on the README's sample tree with WINEDEBUG=+relay and
#    lists every allocation the exe asks msvcrt for, before and after
#    wmain's first call (setvbuf);
#  - counts, on the same tree with standard output on /dev/null (a character
#    device), the writes regdel.exe and regdel_unbuffered.exe (the same walk
#    without the block) make, and whether any comes before the last
#    registry call;
#  - kills regdel.exe part way through a wide tree, its output going to a
#    file, and compares the lines the file holds with the keys deleted.
# Usage: measure/output_block.sh [BUILD]   (a `windows` build, x64: build/windows)
# Env: KEYS (20000), DELAYS ("0.3 0.6 1.0": seconds before the kill).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
keys=${KEYS:-20000}
delays=${DELAYS:-"0.3 0.6 1.0"}
regdel=$build/app/regdel.exe
unbuffered=$build/bench/win/regdel_unbuffered.exe
tree=$build/bench/win/build_tree.exe
for exe in "$regdel" "$unbuffered" "$tree"; do
  [ -f "$exe" ] || { echo "no $exe: build the windows preset first" >&2; exit 1; }
done

export WINEPREFIX=$build/output-block-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1

# Every step below deletes only the tree it built, after proving the target
# absent.
absent() {
  local seen
  seen=$(wine "$tree" exists | tr -d '\r')
  [ "$seen" = absent ] || { echo "HKCU\\Software\\TestDir is $seen: stopping" >&2; exit 1; }
}
sample_tree() {
  absent
  wine reg add 'HKCU\Software\TestDir\one' /f >/dev/null
  wine reg add 'HKCU\Software\TestDir\two' /v Colour /d blue /f >/dev/null
  wine reg add 'HKCU\Software\TestDir\two\three' /f >/dev/null
}
# The relay log's thread of the program: the one that calls setvbuf or, for
# the exe without the block, makes the first registry call.
thread_of() {
  grep -m1 -E 'Call (msvcrt\.setvbuf|advapi32\.RegOpenKeyExW)' "$1" | cut -d: -f1
}

echo "# regdel.exe's output block and start-up allocations under Wine"
echo
echo "Made by \`measure/output_block.sh\` from commit $(git -C "$root" rev-parse --short HEAD)" \
  "on $(date -u '+%Y-%m-%d %H:%M UTC'), $(wine --version), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo

echo "## Allocations the exe asks msvcrt for (sample tree, +relay)"
echo
sample_tree
WINEDEBUG=+relay wine "$regdel" >/dev/null 2>"$work/relay.txt"
absent
thread=$(thread_of "$work/relay.txt")
echo '```'
grep -E "^$thread:Call msvcrt\.(malloc|calloc|realloc|_malloc_base|_wcsdup|_strdup|setvbuf)\(" "$work/relay.txt" |
  sed -E 's/^[0-9a-f]+://'
echo '```'
setvbuf_line=$(grep -n -m1 "^$thread:Call msvcrt\.setvbuf(" "$work/relay.txt" | cut -d: -f1)
before=$(head -n "$setvbuf_line" "$work/relay.txt" | grep -c -E "^$thread:Call msvcrt\.(malloc|calloc|realloc)\(" || true)
after=$(tail -n "+$setvbuf_line" "$work/relay.txt" | grep -c -E "^$thread:Call msvcrt\.(malloc|calloc|realloc)\(" || true)
echo
echo "Allocation calls before wmain's setvbuf: $before; from it to the end: $after."
echo
echo "Where in the exe each call returns to (addr2line):"
echo
grep -E "^$thread:Call msvcrt\.(malloc|calloc|realloc|setvbuf)\(" "$work/relay.txt" | sed -E 's/.* ret=//' |
  while read -r address; do
    where=$(x86_64-w64-mingw32-addr2line -f -e "$regdel" "0x$address" | paste -sd' ')
    echo "- $address: $where"
  done
echo

echo "## Writes to a character device (sample tree, standard output on /dev/null, +relay)"
echo
echo "| program | WriteFile calls | registry calls | a write before the last registry call |"
echo "|---|---:|---:|---|"
for exe in "$regdel" "$unbuffered"; do
  sample_tree
  WINEDEBUG=+relay wine "$exe" >/dev/null 2>"$work/relay.txt"
  absent
  thread=$(thread_of "$work/relay.txt")
  writes=$(grep -c "^$thread:Call KERNEL32.WriteFile(" "$work/relay.txt" || true)
  calls=$(grep -c -E "^$thread:Call (advapi32\.Reg|ntdll\.NtDeleteKey)" "$work/relay.txt" || true)
  first_write=$(grep -n -m1 "^$thread:Call KERNEL32.WriteFile(" "$work/relay.txt" | cut -d: -f1)
  last_call=$(grep -n -E "^$thread:Call (advapi32\.Reg|ntdll\.NtDeleteKey)" "$work/relay.txt" | tail -1 | cut -d: -f1)
  early=no
  [ "$first_write" -gt "$last_call" ] || early=yes
  echo "| $(basename "$exe") | $writes | $calls | $early |"
done
echo

echo "## Runs killed part way (wide tree of $keys keys, output to a file)"
echo
echo "The file's bytes less its lines are the bytes the program wrote before the runtime made each LF a CR LF."
echo
echo "| killed after (s) | keys deleted | lines in the file | bytes | bytes less lines | result of the run after |"
echo "|---:|---:|---:|---:|---:|---|"
for delay in $delays; do
  absent
  wine "$tree" wide "$keys"
  start=$(wine "$tree" count | tr -d '\r')
  timeout -s KILL "$delay" wine "$regdel" >"$work/killed.txt" || true
  left=$(wine "$tree" count | tr -d '\r')
  lines=$(wc -l <"$work/killed.txt")
  bytes=$(wc -c <"$work/killed.txt")
  result=$(wine "$regdel" | tail -1 | tr -d '\r')
  echo "| $delay | $((start - left)) | $lines | $bytes | $((bytes - lines)) | $result |"
done
absent
