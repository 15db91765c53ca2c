#!/bin/sh
# Runs the tests zip's runtests.cmd under Wine as a user would, with
# wine cmd /c runtests.cmd from the unzipped folder, in the Wine prefix that
# WINEPREFIX names, where none of the keys it lists may be there.
#   full:    it exits 0, its last line is "N passed, 0 failed, N skipped"
#            with N passed above zero, every SKIPPED line gives its reason,
#            it prints the Windows line, and it leaves none of its keys.
#   unloadable: where no hive file can be loaded (TMP names a folder that
#            is not there), the same, but the two groups whose states take
#            hive files are SKIPPED with the probe's reason, never passed.
#   refusal: with each of its keys there in turn (one of them in other
#            letter case), it exits 2, names the key, runs no group, and
#            leaves the key and its values as they were. Given KEYs, its
#            list must be exactly those.
# Usage: runtests_test.sh FOLDER full|unloadable|refusal [KEY...]
set -u
folder=$1
mode=$2
shift 2
status=0
fail() {
  printf 'FAIL: %s\n' "$*"
  status=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The keys below HKCU\Software that runtests.cmd lists, read from it.
keys=$(tr -d '\r' <"$folder/runtests.cmd" | sed -n 's/^set "keys=\(.*\)"$/\1/p')
if [ ! -f "$folder/runtests.cmd" ] || [ -z "$keys" ]; then
  printf '%s\n' "FAIL: no runtests.cmd with its list of keys in $folder"
  exit 1
fi
if [ $# -gt 0 ]; then
  listed=$(printf '%s\n' "$keys" | tr ' ' '\n' | sort)
  given=$(printf '%s\n' "$@" | sort)
  if [ "$listed" != "$given" ]; then
    printf '%s\n' "FAIL: runtests.cmd lists the keys"
    printf '%s\n' "$keys" | tr ' ' '\n' | sed 's/^/  /'
    echo "where the programs make"
    printf '  %s\n' "$@"
    exit 1
  fi
fi

# runtests.cmd in the folder, after the cmd commands given, its output in
# $work/out (without CRs), its exit code in $code.
runtests() {
  code=0
  (cd "$folder" && wine cmd /c "$*runtests.cmd" </dev/null) >"$work/raw" 2>&1 || code=$?
  tr -d '\r' <"$work/raw" >"$work/out"
}
said() {
  echo "runtests.cmd said (exit code $code):"
  sed 's/^/  | /' "$work/out"
}
absent() { ! wine reg query "HKCU\\Software\\$1" >/dev/null 2>&1; }
for key in $keys; do
  if ! absent "$key"; then
    printf '%s\n' "FAIL: the prefix holds HKCU\\Software\\$key before runtests.cmd runs"
    exit 1
  fi
done

case $mode in
full | unloadable)
  if [ "$mode" = full ]; then
    runtests
    skips='[0-9]*'
  else
    # The hive probe writes its file where TMP names, runtests.cmd its
    # output where TEMP does.
    runtests 'set TMP=C:\regdel-no-such-folder&& '
    skips=2
    for group in "the walk's cases, HiveTest" "the registry contract, HiveFileTest"; do
      grep -q "^SKIPPED $group: .*no hive file in Wine's text format loads here" "$work/out" ||
        fail "no line 'SKIPPED $group: ...' that gives the hive probe's reason"
    done
  fi
  [ "$code" -eq 0 ] || fail "exit code $code"
  last=$(tail -n 1 "$work/out")
  printf '%s\n' "$last" | grep -qx "[1-9][0-9]* passed, 0 failed, $skips skipped" ||
    fail "the last line is not 'N passed, 0 failed, $skips skipped': $last"
  if grep '^SKIPPED ' "$work/out" | grep -v '^SKIPPED [^:]*: ..*' >"$work/bare"; then
    fail "SKIPPED lines without a reason: $(cat "$work/bare")"
  fi
  if grep -q '^FAIL ' "$work/out"; then fail "a group failed"; fi
  grep -q '^Windows: ' "$work/out" || fail "no line 'Windows: ...'"
  for key in $keys; do
    absent "$key" || fail "HKCU\\Software\\$key is left after the run"
  done
  ;;
refusal)
  for key in $keys; do
    # One key in other letter case: the registry's names ignore case, and so
    # must runtests.cmd's check.
    made=$key
    if [ "$key" = TestDir ]; then made=TESTDIR; fi
    path="HKCU\\Software\\$made"
    wine reg add "$path" /v Mine /d keep /f >/dev/null 2>&1
    wine reg add "$path\\below" /v Number /t REG_DWORD /d 42 /f >/dev/null 2>&1
    wine reg query "$path" /s >"$work/before" 2>&1
    runtests
    refused=$status
    [ "$code" -eq 2 ] || fail "exit code $code, not 2, with $path there"
    grep -qix "  HKEY_CURRENT_USER\\\\Software\\\\$key" "$work/out" || fail "does not name $path"
    grep -q 'exist already' "$work/out" || fail "does not say that $path exists, with it there"
    if grep -q '^PASS \|^FAIL \|^SKIPPED \| passed, ' "$work/out"; then fail "ran a group with $path there"; fi
    wine reg query "$path" /s >"$work/after" 2>&1
    cmp -s "$work/before" "$work/after" || fail "$path changed: before, then after:
$(cat "$work/before" "$work/after")"
    [ "$status" -eq "$refused" ] || said
    wine reg delete "$path" /f >/dev/null 2>&1
  done
  ;;
*)
  echo "usage: $0 FOLDER full|unloadable|refusal [KEY...]" >&2
  exit 2
  ;;
esac
[ "$status" -eq 0 ] || [ "$mode" = refusal ] || said
exit "$status"
