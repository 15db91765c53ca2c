#!/bin/bash
# Installs the Debian packages that one use of the tree needs, where missing.
# Usage: scripts/deps.sh run|test [extra-package...]
#   run:  cross-build regdel.exe and run it under Wine (scripts/run.sh)
#   test: build everything and run every suite (scripts/test.sh)
set -euo pipefail

run_packages=(cmake make g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64)
test_packages=(
  "${run_packages[@]}"
  g++ clang git libgtest-dev googletest libbenchmark-dev libicu-dev
  valgrind gcovr clang-format clang-tidy shellcheck
)

profile=${1:-}
case $profile in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *)
    echo "usage: $0 run|test [extra-package...]" >&2
    exit 2
    ;;
esac
shift
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
