#!/bin/bash
# Builds everything and runs every test suite: native (with Valgrind runs),
# the 8 GiB copy test where the memory is there, native built with Clang,
# native under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows
# builds (x64 and x86 with MinGW-w64's GCC, x64 with Clang) under Wine, and
# the release, made twice in two clones of the last commit, which must give
# the same bytes; then prints the coverage and stack figures, fails where
# the coverage is not what CONTRIBUTING.md says, and checks
# formatting, static analysis, the shell and Python scripts and
# product code's includes (scripts/lint.sh). Exits non-zero if any step fails; a step kept quiet
# prints its whole output when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test

step() { printf '\n=== %s\n' "$*"; }

# Runs a command with its output put aside, and prints that output only if
# the command fails.
quiet() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$log"
    echo "failed with status $status: $*" >&2
  fi
  rm -f "$log"
  return "$status"
}

# Configures, builds and tests one preset; extra words go to ctest.
suite() {
  local preset=$1
  shift
  quiet cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" "$@"
}

step "native: build and test"
suite native

step "native: the 8 GiB copy test (skipped where less memory is available)"
ctest --preset native-large

step "native-clang: build and test with Clang"
suite native-clang

step "native-asan: build and test under ASan and UBSan"
suite native-asan

step "windows: cross build and test under Wine"
suite windows

step "windows-i686: cross build for 32-bit Windows and test under Wine"
suite windows-i686

step "windows-clang: cross build with Clang and test under Wine"
suite windows-clang

step "release: made in two clones of the last commit at different paths, the same bytes"
scripts/reproducible.sh

step "coverage of the walk and the copy"
quiet cmake --preset native-coverage
cmake --build --preset native-coverage
find build/native-coverage -name '*.gcda' -delete
quiet ctest --preset native-coverage
gcovr -r . build/native-coverage --filter 'regtree/' --filter 'text/' \
  --exclude-unreachable-branches --exclude-throw-branches --txt --branches --print-summary \
  --json build/native-coverage/coverage.json
# CONTRIBUTING.md states what the coverage is: every line and function run,
# and every branch taken but the guards its Coverage paragraph lists, each
# as "- `condition` in `Function`". Fails where the run and the list part.
python3 - build/native-coverage/coverage.json CONTRIBUTING.md <<'PY'
import json
import re
import sys

report, doc = sys.argv[1:3]
text = open(doc).read()
section = text[text.index("**Coverage.**"):]
section = section[:section.find("\n## ")]
listed = set(re.findall(r"^- `([^`]+)` in `(\w+)`", section, re.M))
left, bad = set(listed), []
for f in json.load(open(report))["files"]:
    source = open(f["file"]).read().splitlines()
    # A function by its own name: "(anonymous namespace)::IsUsableName(...)" is IsUsableName.
    names = [(fn["lineno"], re.sub(r"\(.*", "", fn["name"].replace("(anonymous namespace)::", "")))
             for fn in f["functions"]]
    starts = sorted((start, name.split("::")[-1]) for start, name in names)
    bad += [f"{f['file']}: {fn['name']} never ran" for fn in f["functions"] if fn["execution_count"] == 0]
    for line in f["lines"]:
        if line["gcovr/noncode"] or line["gcovr/excluded"]:
            continue
        where = f"{f['file']}:{line['line_number']}"
        if line["count"] == 0:
            bad.append(f"{where} never ran")
        if any(b["count"] == 0 for b in line["branches"] if not b["throw"]):
            code = source[line["line_number"] - 1].strip()
            function = ([name for start, name in starts if start <= line["line_number"]] or ["?"])[-1]
            hits = {(cond, fn) for cond, fn in listed if cond in code and fn == function}
            left -= hits
            if not hits:
                bad.append(f"{where} (in {function}): a branch of `{code}` is never taken, "
                           "and CONTRIBUTING.md's Coverage does not list it")
bad += [f"CONTRIBUTING.md's Coverage lists `{c}` in `{fn}`, but no branch of it is left untaken"
        for c, fn in sorted(left)]
for b in bad:
    print(f"coverage: {b}", file=sys.stderr)
sys.exit(1 if bad else 0)
PY

step "stack of the walk, by each compiler"
scripts/stack_usage.sh

step "format, static analysis, scripts and includes"
scripts/lint.sh

step "all suites passed, in $((SECONDS / 60)) min $((SECONDS % 60)) s"
