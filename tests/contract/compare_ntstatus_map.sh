#!/bin/sh
# Runs the measuring program of the stand-in's status table on the platform
# and compares what it prints with the table, comments left out.
# Usage: compare_ntstatus_map.sh EMULATOR PROGRAM TABLE
set -eu
emulator=$1
program=$2
table=$3
measured=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$measured" "$expected"' EXIT
"$emulator" "$program" | tr -d '\r' >"$measured"
grep -v '^//' "$table" >"$expected"
if ! diff "$expected" "$measured"; then
  echo "the table differs from the platform's mapping (< table, > measured)" >&2
  exit 1
fi
echo "$(wc -l <"$expected") statuses as the platform maps them"
