#!/bin/bash
# Builds everything and runs every test suite: native (with Valgrind runs),
# the 8 GiB copy test where the memory is there, native built with Clang,
# native under AddressSanitizer and UndefinedBehaviorSanitizer, the Windows
# builds (x64 and x86 with MinGW-w64's GCC, x64 with Clang) under Wine, and
# the release, made twice in two clones of the last commit, which must give
# the same bytes; then prints the coverage and stack figures, fails where
# the coverage leaves untaken any branch but the guards that
# scripts/untaken_guards.txt lists, checks formatting, static analysis,
# the shell and Python scripts and product code's includes (scripts/lint.sh),
# and that the benchmark results were measured on the walk's code as the
# working tree compiles it (bench/walk_source.sh check). Exits non-zero if
# any step fails; a step kept quiet prints its whole output when it fails.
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
scripts/check_coverage.py build/native-coverage/coverage.json scripts/untaken_guards.txt

step "stack of the walk, by each compiler"
scripts/stack_usage.sh

step "format, static analysis, scripts and includes"
scripts/lint.sh

step "benchmark results: measured on the walk the working tree compiles to"
bench/walk_source.sh check

step "all suites passed, in $((SECONDS / 60)) min $((SECONDS % 60)) s"
