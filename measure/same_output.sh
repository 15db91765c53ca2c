#!/bin/sh
# Runs a command and fails, showing the difference, unless it succeeds and
# prints exactly the expected file: a committed table checked against the
# program that makes it.
# Usage: same_output.sh EXPECTED COMMAND [ARG...]
set -eu
expected=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" >"$output"
diff -u "$expected" "$output"
