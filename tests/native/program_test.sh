#!/bin/sh
# Runs the native program as a process, with and without arguments: the same
# lines each time (the stand-in registry starts empty, so the key is absent)
# and exit code 0.
set -u
program=$1
expected='RegDeleteKey() - Failed to delete key and subkey! Error 2.
Trying again..
RegOpenKeyEx() - Key not found!
RegDelnode() returns 1'
status=0
for args in "" "--help" "a b c" "Software\\Other /f"; do
  # shellcheck disable=SC2086 # the words are meant to split
  output=$("$program" $args)
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "exit code $code with arguments '$args'"
    status=1
  fi
  if [ "$output" != "$expected" ]; then
    printf 'unexpected output with arguments %s:\n%s\n' "'$args'" "$output"
    status=1
  fi
done
exit $status
