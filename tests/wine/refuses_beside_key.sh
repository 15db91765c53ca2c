#!/bin/sh
# Runs a Windows test program under Wine, in the prefix that WINEPREFIX
# names, with a key there that the program would remove as its own: KEY
# below HKCU\Software, made first with a value and a subkey, as a user's
# key would be. The program must exit 2, naming the key, and leave it and
# its values as they were; the key is removed after. The program is given
# ARGs, which may name the key too.
# Usage: refuses_beside_key.sh KEY PROGRAM [ARG...]
set -u
key="HKCU\\Software\\$1"
shift
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"; wine reg delete "$key" /f >/dev/null 2>&1' EXIT

if wine reg query "$key" >/dev/null 2>&1; then
  printf '%s\n' "FAIL: $key is there before the test made it"
  exit 1
fi
wine reg add "$key" /v Mine /d keep /f >/dev/null 2>&1
wine reg add "$key\\below" /v Number /t REG_DWORD /d 42 /f >/dev/null 2>&1
wine reg query "$key" /s >"$work/before" 2>&1
code=0
wine "$@" </dev/null >"$work/out" 2>&1 || code=$?
[ "$code" -eq 2 ] || { printf '%s\n' "FAIL: exit code $code, not 2, with $key there"; status=1; }
grep -qiF "Software\\${key##*\\}" "$work/out" || {
  printf '%s\n' "FAIL: does not name $key"
  status=1
}
wine reg query "$key" /s >"$work/after" 2>&1
cmp -s "$work/before" "$work/after" || {
  printf '%s\n' "FAIL: $key changed: before, then after:"
  cat "$work/before" "$work/after"
  status=1
}
if [ "$status" -ne 0 ]; then
  echo "the program said (exit code $code):"
  tr -d '\r' <"$work/out" | sed 's/^/  | /'
fi
exit "$status"
