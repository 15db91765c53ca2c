#!/bin/bash
# Worst-case stack of the walk, from the compiler's own per-function figures
# (-fstack-usage): one level is DeleteKeyAndSubkeys plus DeleteSubkeys (or
# DeleteKeyAndSubkeys alone, where the compiler inlined the other into it),
# and the deepest walk is the target's level and the deepest chain below it,
# support::kDeepestChain from tests/support/walker.h, which the suites test.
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
  "$cxx" -std=c++17 -O2 -fstack-usage -I"$root" -c "$root/regtree/regdelnode.cpp" -o "$work/walk.o"
  # GCC names a function as declared, Clang by its mangled name.
  c++filt <"$work/walk.su" >"$work/frames"
  frame() { awk -F'\t' -v f="$1" 'index($1, f) { print $2; found = 1 } END { if (!found) print 0 }' "$work/frames"; }
  outer=$(frame 'DeleteKeyAndSubkeys(')
  inner=$(frame 'DeleteSubkeys(')
  entry=$(frame 'RegDelnode(')
  per_level=$((outer + inner))
  worst=$((entry + levels * per_level))
  printf '%s: %d bytes per level (%d + %d), %d levels: %d bytes (%d KiB) with RegDelnode\n' \
    "$cxx" "$per_level" "$outer" "$inner" "$levels" "$worst" $((worst / 1024))
  if ((outer == 0 || entry == 0 || worst > limit)); then
    echo "stack figure missing or above $limit bytes"
    status=1
  fi
done
exit $status
