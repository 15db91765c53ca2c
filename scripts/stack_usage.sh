#!/bin/bash
# Worst-case stack of the walk, from the compiler's own per-function figures
# (-fstack-usage): one level is DeleteKeyAndSubkeys plus DeleteSubkeys, and
# the deepest tree the path buffer allows below the fixed target nests 252
# levels (each adds a separator and at least one character to a path of 16,
# and a level enters a child only while path, separator, one-character name
# and terminator fit in the buffer's 520 characters).
# Usage: scripts/stack_usage.sh [compiler...]   (default: g++, and the
# MinGW-w64 cross compiler when present). Fails above a quarter of the
# platform's default 1 MiB stack.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
compilers=("$@")
if ((${#compilers[@]} == 0)); then
  compilers=(g++)
  command -v x86_64-w64-mingw32-g++ >/dev/null && compilers+=(x86_64-w64-mingw32-g++)
fi
limit=$((256 * 1024))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The buffer's capacity as the walk's own header states it.
printf '#include <cstdio>\n#include "regtree/delete_tree.h"\nint main() { std::printf("%%d\\n", kDelKeyCch); }\n' |
  g++ -std=c++17 -I"$root" -x c++ - -o "$work/capacity"
capacity=$("$work/capacity")
target_length=16 # Software\TestDir
# A level enters a one-character child while its path is at most capacity - 3.
levels=$(((capacity - 3 - target_length) / 2 + 2))
status=0
for cxx in "${compilers[@]}"; do
  "$cxx" -std=c++17 -O2 -fstack-usage -I"$root" -c "$root/regtree/regdelnode.cpp" -o "$work/walk.o"
  frame() { awk -F'\t' -v f="$1" 'index($1, f) { print $2; found = 1 } END { if (!found) print 0 }' "$work/walk.su"; }
  outer=$(frame 'DeleteKeyAndSubkeys(')
  inner=$(frame 'DeleteSubkeys(')
  entry=$(frame 'RegDelnode(')
  per_level=$((outer + inner))
  worst=$((entry + levels * per_level))
  printf '%s: %d bytes per level (%d + %d), %d levels: %d bytes (%d KiB) with RegDelnode\n' \
    "$cxx" "$per_level" "$outer" "$inner" "$levels" "$worst" $((worst / 1024))
  if ((outer == 0 || worst > limit)); then
    echo "stack figure missing or above $limit bytes"
    status=1
  fi
done
exit $status
