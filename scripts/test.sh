#!/bin/bash
# Builds everything and runs every test suite: native (with Valgrind runs),
# native under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# Windows build under Wine; then prints the coverage and stack figures and
# checks formatting and static analysis. Exits non-zero if any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

step() { printf '\n=== %s\n' "$*"; }

# Configures, builds and tests one preset; extra words go to ctest.
suite() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" "$@"
}

step "native: build and test"
suite native

step "native-asan: build and test under ASan and UBSan"
suite native-asan -LE large

step "windows: cross build and test under Wine"
suite windows

step "coverage of the walk and the copy"
cmake --preset native-coverage >/dev/null
cmake --build --preset native-coverage
find build/native-coverage -name '*.gcda' -delete
ctest --preset native-coverage >/dev/null
gcovr -r . build/native-coverage --filter 'regtree/' --filter 'text/' \
  --exclude-unreachable-branches --exclude-throw-branches --txt --branches --print-summary

step "stack"
scripts/stack_usage.sh

step "format and static analysis"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
sources=$(git ls-files -- 'app/*.cpp' 'regtree/*.cpp' 'text/*.cpp' 'platform/standin/*.cpp' 'tests/native/*.cpp' \
  'tests/faults/*.cpp' ':(glob)bench/*.cpp')
printf '%s\n' $sources | xargs -P "$(nproc)" -n 1 clang-tidy -p build/native --quiet 2>/dev/null

step "all suites passed"
