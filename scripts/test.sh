#!/bin/bash
# Builds everything and runs every test suite: native, native under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build
# under Wine. Exits non-zero if any step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

step() { printf '\n=== %s\n' "$*"; }

step "native: build and test"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

step "native-asan: build and test under ASan and UBSan"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan
ctest --preset native-asan -LE large

step "windows: cross build and test under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows

step "format"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

step "all suites passed"
