#!/bin/bash
# Worst-case stack of the walk, from the compiler's own per-function figures
# (-fstack-usage): one level is every function of the recursion's cycle
# (DeleteKeyAndSubkeys, DeleteHeldKey or DeleteKeyByPath, whichever is the
# larger, DeleteSubkeysThenKey and DeleteSubkeys; one the compiler inlined
# counts nothing, its frame being its caller's), and the deepest walk is the
# target's level and the deepest chain below it, support::kDeepestChain from
# tests/support/buffers.h, which the suites test, with one DeleteStoredKey at
# the bottom. Each compiler works at the optimization its build ships with.
# The list of functions is checked first against the walk's own call graph
# (GCC's -fcallgraph-info, built without inlining): a function it names that
# the walk does not define, or that is off the cycle, and a function on the
# cycle that it does not name, fail the script by name.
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

# The functions summed. A level: the outer call, the larger of its two ways
# to delete its key, and the two below them that list and delete the
# subkeys. The entry once on top, the delete of one key once at the bottom.
outer=DeleteKeyAndSubkeys
either=(DeleteHeldKey DeleteKeyByPath)
below=(DeleteSubkeysThenKey DeleteSubkeys)
entry=RegDelnode
bottom=DeleteStoredKey

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cycle as the walk has it: every function that the outer call reaches
# and that reaches it again.
g++ -std=c++17 -O0 -fcallgraph-info -I"$root" -c "$root/regtree/regdelnode.cpp" -o "$work/graph.o"
python3 - "$work/graph.ci" "$outer ${either[*]} ${below[*]}" "$entry $bottom" <<'EOF'
import re, sys
graph, cycle, ends = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
names, calls, callers = {}, {}, {}
for line in open(graph):
    node = re.match(r'node: \{ title: "([^"]*)" label: "([^"(]*)\(', line)
    if node:
        names[node.group(1)] = re.split(r"[ :]", node.group(2))[-1]
    edge = re.match(r'edge: \{ sourcename: "([^"]*)" targetname: "([^"]*)"', line)
    if edge:
        calls.setdefault(edge.group(1), set()).add(edge.group(2))
        callers.setdefault(edge.group(2), set()).add(edge.group(1))


def reached(start, edges):
    seen, todo = set(), [start]
    while todo:
        for nxt in edges.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


defined = set(names.values())
bad = [f"{f}: not defined in regtree/regdelnode.cpp" for f in cycle + ends if f not in defined]
for start in (t for t, n in names.items() if n == cycle[0]):
    on_cycle = {names[t] for t in reached(start, calls) & reached(start, callers)}
    bad += [f"{f}: not on the recursion's cycle" for f in cycle if f in defined and f not in on_cycle]
    bad += [f"{f}: on the recursion's cycle but not summed" for f in sorted(on_cycle - set(cycle))]
for b in bad:
    print(f"stack_usage.sh: {b}: the stack script's list of the walk's functions is stale", file=sys.stderr)
sys.exit(1 if bad else 0)
EOF

printf '#include <cstdio>\n#include "tests/support/buffers.h"\nint main() { std::printf("%%d\\n", support::kDeepestChain); }\n' |
  g++ -std=c++17 -I"$root" -x c++ - -o "$work/chain"
levels=$(($("$work/chain") + 1))
status=0
for cxx in "${compilers[@]}"; do
  optimization=-O2
  case $cxx in *mingw32*) optimization=-O3 ;; esac # the windows preset's Release
  "$cxx" -std=c++17 "$optimization" -fstack-usage -I"$root" -c "$root/regtree/regdelnode.cpp" -o "$work/walk.o"
  # GCC names a function as declared, Clang by its mangled name.
  c++filt <"$work/walk.su" >"$work/frames"
  # A function's frame, by its name alone, the largest of its copies; 0
  # where the compiler inlined it everywhere.
  frame() {
    awk -F'\t' -v f="$1" '
      { name = $1; sub(/\(anonymous namespace\)/, "", name); sub(/\(.*/, "", name); sub(/.*[ :]/, "", name) }
      name == f && $2 + 0 > size { size = $2 + 0 }
      END { print size + 0 }' "$work/frames"
  }
  per_level=$(frame "$outer")
  larger=0
  for f in "${either[@]}"; do
    size=$(frame "$f")
    larger=$((size > larger ? size : larger))
  done
  per_level=$((per_level + larger))
  for f in "${below[@]}"; do
    per_level=$((per_level + $(frame "$f")))
  done
  top=$(frame "$entry")
  worst=$((top + levels * per_level + $(frame "$bottom")))
  printf '%s %s: %d bytes per level, %d levels: %d bytes (%d KiB) with %s\n' \
    "$cxx" "$optimization" "$per_level" "$levels" "$worst" $((worst / 1024)) "$entry"
  if (($(frame "$outer") == 0 || top == 0 || worst > limit)); then
    echo "stack figure missing or above $limit bytes"
    status=1
  fi
done
exit $status
