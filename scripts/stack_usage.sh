#!/bin/bash
# Worst-case stack of the walk, from the compiler's own per-function figures
# (-fstack-usage): one level is every function of the recursion's cycle
# (DeleteKeyAndSubkeys, DeleteHeldKey or DeleteKeyByPath, whichever is the
# larger, DeleteSubkeysThenKey and DeleteSubkeys; one the compiler inlined
# counts nothing, its frame being its caller's), and the deepest walk is the
# target's level and the deepest chain below it, support::kDeepestChain from
# tests/support/walker.h, which the suites test, with one DeleteStoredKey at
# the bottom. Each compiler works at the optimization its build ships with.
# Usage: scripts/stack_usage.sh [compiler...]   (default: g++, and clang++
# and the MinGW-w64 cross compiler when present). Fails above a quarter of
# the platform's default 1 MiB stack.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
compilers=("$@")
if ((${#compilers[@]} == 0)); then
  compilers=(g++)
  for cxx in clang++ x86_64-w64-mingw32-g++; do
    if command -v "$cxx" >/dev/null; then compilers+=("$cxx"); fi
  done
fi
limit=$((256 * 1024))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <cstdio>\n#include "tests/support/walker.h"\nint main() { std::printf("%%d\\n", support::kDeepestChain); }\n' |
  g++ -std=c++17 -I"$root" -x c++ - -o "$work/chain"
levels=$(($("$work/chain") + 1))
status=0
for cxx in "${compilers[@]}"; do
  optimization=-O2
  case $cxx in *mingw32*) optimization=-O3 ;; esac # the windows preset's Release
  "$cxx" -std=c++17 "$optimization" -fstack-usage -I"$root" -c "$root/regtree/regdelnode.cpp" -o "$work/walk.o"
  # GCC names a function as declared, Clang by its mangled name.
  c++filt <"$work/walk.su" >"$work/frames"
  frame() { awk -F'\t' -v f="$1" 'index($1, f) { print $2; found = 1 } END { if (!found) print 0 }' "$work/frames"; }
  outer=$(frame 'DeleteKeyAndSubkeys(')
  held=$(frame 'DeleteHeldKey(')
  by_path=$(frame 'DeleteKeyByPath(')
  then_key=$(frame 'DeleteSubkeysThenKey(')
  inner=$(frame 'DeleteSubkeys(')
  bottom=$(frame 'DeleteStoredKey(')
  entry=$(frame 'RegDelnode(')
  per_level=$((outer + (held > by_path ? held : by_path) + then_key + inner))
  worst=$((entry + levels * per_level + bottom))
  printf '%s %s: %d bytes per level, %d levels: %d bytes (%d KiB) with RegDelnode\n' \
    "$cxx" "$optimization" "$per_level" "$levels" "$worst" $((worst / 1024))
  if ((outer == 0 || entry == 0 || worst > limit)); then
    echo "stack figure missing or above $limit bytes"
    status=1
  fi
done
exit $status
