#!/bin/bash
# Builds regdel.exe (without its tests) and runs it under Wine in your own
# Wine prefix (WINEPREFIX, or ~/.wine), deleting HKCU\Software\TestDir
# there. Prints what it prints; exits with its exit code. Installs what a
# fresh Debian 12 machine lacks for that first (the cross compiler, CMake,
# make and Wine; scripts/test.sh installs the rest).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run

cmake --preset windows-app >/dev/null
cmake --build --preset windows-app >/dev/null

# Wine's own diagnostics would mix with the program's lines.
export WINEDEBUG=${WINEDEBUG:--all}
exec wine build/windows-app/app/regdel.exe
