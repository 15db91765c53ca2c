#!/bin/sh
# Runs a release folder's selftest.cmd under Wine as a user would, with
# wine cmd /c selftest.cmd, in the Wine prefix that WINEPREFIX names, where
# HKCU\Software\TestDir must be absent: every case passes, it exits 0, the
# key is gone, and its architecture and SHA-256 lines are the exe's own (or
# say that they could not be read); with the key there first, it does not
# start, exits non-zero and leaves the key and its values as they were; and
# with WRONG_EXE (tests/wine/wrong_line.cpp) in place of regdel.exe,
# printing one wrong line, then LF line ends, then the right lines with
# exit code 1, it reports the first case FAIL with what differs, exits 1
# and leaves no key behind. The hazards that it shares with other release
# scripts (a failing reg, odd folders, a start by full path, an exe that
# cannot start) are script_hazards_test.sh's table.
# Usage: selftest_test.sh FOLDER [WRONG_EXE]
set -u
folder=$1
wrong=${2:-}
target='HKCU\Software\TestDir'
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# selftest.cmd in folder $1, its output in $work/out (without CRs), its
# exit code in $code.
selftest() {
  code=0
  (cd "$1" && wine cmd /c selftest.cmd </dev/null) >"$work/raw" 2>&1 || code=$?
  tr -d '\r' <"$work/raw" >"$work/out"
}
shows() { grep -qxF -- "$1" "$work/out"; }
absent() { ! wine reg query "$target" >/dev/null 2>&1; }
said() {
  echo "selftest.cmd said (exit code $code):"
  sed 's/^/  | /' "$work/out"
}

if [ ! -f "$folder/selftest.cmd" ] || [ ! -f "$folder/selftest/cases.txt" ]; then
  echo "FAIL: no selftest.cmd with its cases in $folder"
  exit 1
fi
if ! absent; then
  echo "FAIL: the prefix holds $target before the self-test runs"
  exit 1
fi
cases=$(tr -d '\r' <"$folder/selftest/cases.txt")
count=$(printf '%s\n' "$cases" | wc -l)
first=$(printf '%s\n' "$cases" | head -n 1)

# Every case passes on a registry without the key.
selftest "$folder"
[ "$code" -eq 0 ] || fail "exit code $code on a prefix without $target"
for name in $cases; do
  shows "PASS $name" || fail "no PASS line for $name"
  for suffix in tree listing expected; do
    [ -f "$folder/selftest/$name.$suffix" ] || fail "no $name.$suffix beside selftest.cmd"
  done
done
shows "$count passed, 0 failed" || fail "no summary line '$count passed, 0 failed'"
grep -q '^Windows: ' "$work/out" || fail "no line 'Windows: ...'"
# Where Wine's findstr and certutil print nothing the lines say so;
# where they print, the lines must be the exe's own.
offset=$(od -An -tu4 -j60 -N4 "$folder/regdel.exe" | tr -d ' ')
case $(od -An -tx2 -j$((offset + 4)) -N2 "$folder/regdel.exe" | tr -d ' ') in
8664) arch='x64 (its manifest names amd64)' ;;
014c) arch='x86 (its manifest names x86)' ;;
*) arch='?' ;;
esac
grep -q "^Architecture: regdel.exe \(unknown (findstr found no processorArchitecture in its manifest)\|$arch\);" \
  "$work/out" || fail "no line 'Architecture: regdel.exe $arch; ...' nor one that says it is unknown"
sha=$(sha256sum "$folder/regdel.exe" | cut -d' ' -f1)
shows "SHA-256 of regdel.exe: $sha" || shows 'SHA-256 of regdel.exe: not known here, certutil -hashfile printed no hash' ||
  fail "no line 'SHA-256 of regdel.exe: $sha' nor one that says it is not known"
absent || fail "$target is left after the self-test"
[ "$status" -eq 0 ] || said

# The user's own key, with a value on it and a subkey with values.
wine reg add "$target" /v Mine /d keep /f >/dev/null 2>&1
wine reg add "$target\\below" /v Number /t REG_DWORD /d 42 /f >/dev/null 2>&1
wine reg add "$target\\below" /v Text /d "left alone" /f >/dev/null 2>&1
wine reg query "$target" /s >"$work/before" 2>&1
selftest "$folder"
refused=$status
[ "$code" -eq 2 ] || fail "exit code $code, not 2, with $target there before it ran"
grep -q 'exists already' "$work/out" || fail "does not say that $target exists"
grep -q 'would delete it' "$work/out" || fail "does not say that it would delete $target"
grep -q 'run regdel.exe itself' "$work/out" || fail "does not say how to run regdel on purpose"
if grep -q '^PASS \|^FAIL ' "$work/out"; then fail "ran cases with $target there"; fi
wine reg query "$target" /s >"$work/after" 2>&1
cmp -s "$work/before" "$work/after" || fail "$target changed: before, then after:
$(cat "$work/before" "$work/after")"
[ "$status" -eq "$refused" ] || said
wine reg delete "$target" /f >/dev/null 2>&1

# A regdel.exe that prints one wrong line, and one whose lines end in LF
# alone: the first case fails, showing what differs, and nothing is left.
if [ -n "$wrong" ]; then
  cp -R "$folder" "$work/wrong"
  cp "$wrong" "$work/wrong/regdel.exe"
  for fault in line line-ends exit-code; do
    REGDEL_STANDIN_FAULT=$fault
    export REGDEL_STANDIN_FAULT
    selftest "$work/wrong"
    caught=$status
    [ "$code" -eq 1 ] || fail "exit code $code, not 1, with a regdel.exe whose $fault is wrong"
    if shows "PASS $first"; then fail "PASS $first with a regdel.exe whose $fault is wrong"; fi
    grep -q "^FAIL $first: " "$work/out" || fail "no FAIL line for $first, with a wrong $fault"
    case $fault in
    line)
      grep -q '^  line [0-9]*, printed: ' "$work/out" || fail "does not show the line printed"
      grep -q '^  line [0-9]*, expected: ' "$work/out" || fail "does not show the line expected"
      ;;
    line-ends)
      grep -q '^  same lines, different size: ' "$work/out" || fail "does not say that the sizes differ"
      ;;
    exit-code) grep -q "^FAIL $first: regdel.exe exited with 1; " "$work/out" || fail "does not give the exit code" ;;
    esac
    grep -q ' passed, [1-9][0-9]* failed$' "$work/out" || fail "no summary line with a failed case"
    absent || fail "$target is left after a failed case"
    [ "$status" -eq "$caught" ] || said
  done
  unset REGDEL_STANDIN_FAULT
fi
exit "$status"
