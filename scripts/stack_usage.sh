#!/bin/bash
# Worst-case stack of the walk, from the compiler's own per-function figures
# (-fstack-usage, which GCC and Clang both write), for every compiler that
# builds a shipped or tested exe. One level is every function of the
# recursion's cycle (DeleteKeyAndSubkeys, DeleteHeldKey or DeleteKeyByPath,
# whichever is the larger, DeleteSubkeysThenKey and DeleteSubkeys), and the
# deepest walk is the target's level and the deepest chain below it,
# support::kDeepestChain from tests/support/buffers.h, which the suites
# test, with RegDelnode on top and one DeleteStoredKey at the bottom.
#
# Each compiler is measured as a preset of CMakePresets.json builds the
# walk, with that preset's toolchain file, build type and flags, in a build
# tree of its own under a temporary folder, with -fstack-usage added: by
# default one preset for each compiler the presets use (the first that uses
# it, in the file's order), so that a preset for a new compiler is measured
# without a change here.
#
# The list of functions is checked first against the walk's own call graph
# (GCC's -fcallgraph-info, built without inlining), with each GCC of the
# measured presets, for its target: a function the list names that the walk
# does not define, or that is off the cycle, and a function on the cycle
# that the list does not name, fail the script by name. Clang writes no call
# graph; its objects are held by the check that follows. For each compiler,
# a function the list names that has no frame figure counts nothing only if
# the compiler inlined it everywhere: one that still has code of its own in
# the object (read with the preset's nm) fails the script by name.
#
# Usage: scripts/stack_usage.sh [preset...]
# Prints one line for each: the compiler, its optimization, the preset, the
# bytes of a level, the levels and the total. Fails above a quarter of the
# platform's default 1 MiB stack, or where a preset cannot be built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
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

presets=("$@")
if ((${#presets[@]} == 0)); then
  # A preset's compiler is its toolchain file and its CMAKE_CXX_COMPILER,
  # each as the preset states it or inherits it.
  mapfile -t presets < <(python3 - <<'EOF'
import json
presets = json.load(open("CMakePresets.json"))["configurePresets"]
by_name = {p["name"]: p for p in presets}


def field(preset, get):
    value = get(preset)
    parents = preset.get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        if value is None:
            value = field(by_name[parent], get)
    return value


seen = set()
for p in presets:
    compiler = (field(p, lambda q: q.get("toolchainFile")),
                field(p, lambda q: q.get("cacheVariables", {}).get("CMAKE_CXX_COMPILER")))
    if not p.get("hidden") and compiler not in seen:
        seen.add(compiler)
        print(p["name"])
EOF
  )
  if ((${#presets[@]} == 0)); then
    echo "stack_usage.sh: no configure preset found in CMakePresets.json" >&2
    exit 1
  fi
fi

# The call graph's check, on the graph GCC wrote for one preset's target.
check_graph() {
  python3 - "$1" "$2" "$outer ${either[*]} ${below[*]}" "$entry $bottom" <<'EOF'
import re, sys
preset, graph, cycle, ends = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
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
    print(f"stack_usage.sh: {preset}: {b}: the stack script's list of the walk's functions is stale", file=sys.stderr)
sys.exit(1 if bad else 0)
EOF
}

# A function by its own name, from its name in the frame figures or in
# nm -C: less the anonymous namespace, the parameters, the return type and
# the enclosing names, and a 32-bit target's leading underscore and stdcall
# suffix, which a plain C name keeps.
own_name='function own(s) {
  sub(/\(anonymous namespace\)/, "", s); sub(/\(.*/, "", s); sub(/.*[ :]/, "", s)
  sub(/^_/, "", s); sub(/@[0-9]+$/, "", s); return s
}
'

printf '#include <cstdio>\n#include "tests/support/buffers.h"\nint main() { std::printf("%%d\\n", support::kDeepestChain); }\n' |
  g++ -std=c++17 -I"$root" -x c++ - -o "$work/chain"
levels=$(($("$work/chain") + 1))
status=0
for preset in "${presets[@]}"; do
  build=$work/$preset
  # The flag by the environment, which the build adds to the flags its
  # toolchain file starts it with, where a cache entry would replace them.
  if ! CXXFLAGS=-fstack-usage cmake --preset "$preset" -B "$build" \
    -DREGDEL_BUILD_TESTS=OFF -DREGDEL_BUILD_BENCH=OFF >"$work/log" 2>&1 ||
    ! cmake --build "$build" --target regtree >>"$work/log" 2>&1; then
    cat "$work/log"
    echo "stack_usage.sh: $preset: the walk cannot be built" >&2
    status=1
    continue
  fi
  su=$(find "$build/regtree" -name 'regdelnode.cpp.su')
  object=$(find "$build/regtree" -name 'regdelnode.cpp.o' -o -name 'regdelnode.cpp.obj')
  nm=$(sed -n 's/^CMAKE_NM:FILEPATH=//p' "$build/CMakeCache.txt")
  if [ -z "$su" ] || [ -z "$object" ] || [ -z "$nm" ]; then
    echo "stack_usage.sh: $preset: no frame figures, object or nm in its build" >&2
    status=1
    continue
  fi
  # The compiler as the build runs it on the walk, from the build's own
  # records: for the line printed, its name, target and optimization, and
  # its kind and version; for a GCC, its command again, unoptimized, to
  # write the call graph.
  python3 - "$build" "$work/$preset-graph.o" "$work/$preset.graph" >"$work/compiler" <<'EOF'
import glob, json, os, re, shlex, sys
build, graph_object, graph_command = sys.argv[1:4]
facts = open(glob.glob(os.path.join(build, "CMakeFiles", "*", "CMakeCXXCompiler.cmake"))[0]).read()
kind, version = (re.search(rf'set\(CMAKE_CXX_COMPILER_{k} "([^"]*)"\)', facts).group(1) for k in ("ID", "VERSION"))
command = next(c for c in json.load(open(os.path.join(build, "compile_commands.json")))
               if c["file"].endswith("regtree/regdelnode.cpp"))
words = shlex.split(command["command"])
compiler = os.path.basename(words[0])
target = [w for w in words if w.startswith("--target=")]
optimization = [w for w in words if re.fullmatch(r"-O.*", w)]
print(" ".join([compiler] + target + optimization[-1:]))
print(f"{kind} {version}")
if kind == "GNU":
    out = words.index("-o")
    words[out + 1:out + 2] = [graph_object]
    with open(graph_command, "w") as f:
        f.write("\0".join([command["directory"]] + words + ["-O0", "-fcallgraph-info"]) + "\0")
EOF
  mapfile -t compiler <"$work/compiler"
  if [ -f "$work/$preset.graph" ]; then
    mapfile -d '' graph <"$work/$preset.graph"
    (cd "${graph[0]}" && "${graph[@]:1}")
    check_graph "$preset" "$work/$preset-graph.ci" || status=1
  fi

  # GCC names a function as declared, Clang by its mangled name.
  c++filt <"$su" | cut -f1,2 >"$work/frames"
  # The functions with code of their own in the object: its text symbols.
  "$nm" -C "$object" | awk '$2 ~ /^[tT]$/ { sub(/^[^ ]+ [^ ]+ /, ""); print }' >"$work/code"
  # A function's frame, by its own name, the largest of its copies; 0 where
  # the compiler inlined it everywhere.
  frame() {
    awk -F'\t' -v f="$1" "$own_name"'
      own($1) == f && $2 + 0 > size { size = $2 + 0 }
      END { print size + 0 }' "$work/frames"
  }
  for f in "$outer" "${either[@]}" "${below[@]}" "$entry" "$bottom"; do
    if (($(frame "$f") == 0)) && awk -v f="$f" "$own_name"' own($0) == f { found = 1 } END { exit !found }' "$work/code"; then
      echo "stack_usage.sh: $preset: $f has code of its own in the object but no frame figure" >&2
      status=1
    fi
  done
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
  printf '%s (%s, %s): %d bytes per level, %d levels: %d bytes (%d KiB) with %s\n' \
    "${compiler[0]}" "${compiler[1]}" "$preset" "$per_level" "$levels" "$worst" $((worst / 1024)) "$entry"
  if (($(frame "$outer") == 0 || top == 0 || worst > limit)); then
    echo "stack figure missing or above $limit bytes"
    status=1
  fi
done
exit $status
