#!/bin/sh
# The hazards that a release script (selftest.cmd, the tests zip's
# runtests.cmd, and any script that proves its keys absent the same way)
# must survive under Wine, as one table. Each row runs SCRIPT from a copy of FOLDER with wine cmd /c, as a
# user would, and holds it to an exit code and a line of its output; in
# every row the prefix's HKCU\Software (Wine's own settings aside) is the
# same afterwards as before, read with Wine's real reg:
#   reg-fails-every     reg.exe fails on every call;
#   reg-fails-listing   reg.exe fails on "reg query HKCU\Software" alone;
#   reg-unreadable      that listing succeeds and prints nothing;
#   (each with HKCU\Software\TestDir there, with values, which must stay)
#   reg-in-folder       a failing reg.exe, findstr.exe and certutil.exe in
#                       the script's folder, which cmd would run first;
#   awkward-folder      the folder's path holds ^, &, ) and a space;
#   percent-folder      the folder's path holds % and a space: Wine's cmd
#                       drops a % from every expanded value (measured:
#                       %~dp0 and %cd% alike; a for variable keeps it), so
#                       there the script cannot find its files and must
#                       stop, changing nothing (Windows' cmd expands once
#                       and would pass; that has never run);
#   started-by-path     started by its full path, as a double-click is: it
#                       waits for a key (every other row must not);
#   exe-cannot-start    EXE in the folder is not a program (given EXE);
#   reg-add-fails       every reg add fails: the first case fails naming
#                       the first line of its tree, not a later one (for a
#                       folder with the self-test's cases).
# Before the rows, the script's text: no bare reg, findstr, certutil or
# cmd, no for /f over a command, no call of a label with a % in its
# arguments (below, with the reasons).
# The failing reg is FAILING_REG (failing_reg.cpp) at the prefix's
# system32\reg.exe and syswow64\reg.exe, which cmd.exe's load order takes
# as native and its own as builtin (HKCU\Software\Wine\AppDefaults), for
# the row alone; a 64-bit prefix's (Wine's 32-bit cmd runs there).
# What a script must print to pass, as the rows' last field says: a line
# that starts "reg.exe could not list HKEY_CURRENT_USER\Software" or
# "reg.exe listed HKEY_CURRENT_USER\Software, but its output could not be
# read"; a line "N passed, 0 failed" (anything may follow on it) where it
# runs to its end; "not beside" where it cannot find its files; "could not
# be started" for EXE; "Press a key to close this window." when started by
# its full path. tests/wine/CMakeLists.txt adds a script to the table with
# regdel_script_hazards.
# REGDEL_HAZARD_ROWS, where set and not empty, names the rows to run,
# separated by spaces: a script whose whole run is long runs its rows that
# stop early by default and the rest apart. A name that is not a row of
# this table for this script fails the test. The text check always runs.
# Usage: script_hazards_test.sh FOLDER SCRIPT FAILING_REG [EXE]
#   (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and REGDEL_HAZARD_ROWS from the
#   environment)
set -u
folder=$1
script=$2
failing=$3
exe=${4:-}
status=0
fail() {
  printf 'FAIL %s: %s\n' "$row" "$*"
  faults=1
  status=1
}

work=$(mktemp -d)
windows=$WINEPREFIX/drive_c/windows
restore() {
  for bits in system32 syswow64; do
    [ -f "$work/reg-$bits.exe" ] && cp "$work/reg-$bits.exe" "$windows/$bits/reg.exe"
  done
  rm -rf "$work"
}
trap restore EXIT

# Wine's own reg, whatever file lies at system32\reg.exe.
real_reg() { WINEDLLOVERRIDES="$WINEDLLOVERRIDES;reg.exe=b" wine reg "$@" </dev/null 2>&1 | tr -d '\r'; }
snapshot() {
  real_reg query 'HKCU\Software' /s | awk '/^HKEY_/ { skip = index($0, "HKEY_CURRENT_USER\\Software\\Wine") == 1 } !skip'
}
overrides() {
  for app in cmd.exe reg.exe; do
    case $1 in
    on) real_reg add "HKCU\\Software\\Wine\\AppDefaults\\$app\\DllOverrides" /v reg.exe /d "$([ "$app" = cmd.exe ] && echo native || echo builtin)" /f >/dev/null ;;
    off) real_reg delete "HKCU\\Software\\Wine\\AppDefaults\\$app" /f >/dev/null ;;
    esac
  done
}
for bits in system32 syswow64; do
  [ -f "$windows/$bits/reg.exe" ] && cp "$windows/$bits/reg.exe" "$work/reg-$bits.exe"
done
if [ ! -f "$folder/$script" ] || [ ! -f "$work/reg-system32.exe" ]; then
  echo "FAIL: no $script in $folder, or no reg.exe in $windows/system32"
  exit 1
fi

# The script's own text first: Windows' cmd, unlike Wine's, runs a program
# named reg, findstr, certutil or cmd from the current folder before the
# system's, and runs the user's AutoRun command in the second cmd of a
# for /f over a command, whose output would be read as the command's. So
# no line calls one of those by its bare name, and no for /f reads a
# command. Quoted text, echo's and set's text and comments are left out.
bare=$(tr -d '\r' <"$folder/$script" | grep -n -v -i -E '^[[:space:]]*(@?rem([[:space:]]|$)|::)' |
  sed -E 's/"[^"]*"//g; s/(:|[[:space:](&])(echo|set)([[:space:].(]|$).*//I' |
  grep -i -E '(^[0-9]+:|[^%\\a-z0-9_.-])(reg|findstr|certutil|cmd|find|fc)(\.exe)?([^%a-z0-9_.-]|$)|in[[:space:]]*\([[:space:]]*['"'"'`]')
# Nor does a path go through a call's arguments, where Windows' cmd expands
# % again and doubles ^ (Wine's cmd does neither, so no row could show it):
# a call of a label has no argument but literal text and for variables.
called=$(tr -d '\r' <"$folder/$script" | grep -n -i -E '(^|[[:space:](&])call[[:space:]]+:' |
  sed -E 's/^([0-9]+:).*call[[:space:]]+:/\1call :/I; s/%%~?[A-Za-z]//g' | grep '%')
[ -z "$called" ] || bare="$bare${bare:+
}$called"
if [ -n "$bare" ]; then
  echo "FAIL $script: a bare reg, findstr, certutil or cmd, a for /f over a command or a call with a % in its arguments, on these lines:"
  printf '%s\n' "$bare"
  status=1
fi

target='HKCU\Software\TestDir'
# name | setup | TestDir there first | exit code | a line of the output
rows="reg-fails-every|reg every|planted|2|^reg\\.exe could not list HKEY_CURRENT_USER\\\\Software
reg-fails-listing|reg listing|planted|2|^reg\\.exe could not list HKEY_CURRENT_USER\\\\Software
reg-unreadable|reg unreadable|planted|2|^reg\\.exe listed HKEY_CURRENT_USER\\\\Software, but its output could not be read
reg-in-folder|beside|none|0|^[0-9][0-9]* passed, 0 failed
awkward-folder|in ^a&b (c) d|none|0|^[0-9][0-9]* passed, 0 failed
percent-folder|in 50% a|none|2|not beside
started-by-path|by-path|none|0|^Press a key to close this window\\.\$"
[ -n "$exe" ] && rows="$rows
exe-cannot-start|no-exe|none|2|could not be started"
if [ -f "$folder/selftest/cases.txt" ]; then
  first=$(head -n 1 "$folder/selftest/cases.txt" | tr -d '\r')
  line=$(head -n 1 "$folder/selftest/$first.tree" | tr -d '\r' | cut -d'|' -f1 | sed 's/\\/\\\\/g')
  rows="$rows
reg-add-fails|reg adds|none|1|^FAIL $first: reg add failed on HKCU\\\\$line, "
fi
picked=${REGDEL_HAZARD_ROWS:-}
if [ -n "$picked" ]; then
  names=$(printf '%s\n' "$rows" | cut -d'|' -f1)
  chosen=
  for name in $picked; do
    if ! printf '%s\n' "$names" | grep -qx -- "$name"; then
      echo "FAIL: REGDEL_HAZARD_ROWS names '$name', which is not a row of this table for $script; its rows:"
      printf '%s\n' "$names" | sed 's/^/  /'
      exit 1
    fi
    chosen="$chosen${chosen:+
}$(printf '%s\n' "$rows" | grep -- "^$name|")"
  done
  rows=$chosen
fi

# Each row's faults in $faults, all of them in $status.
while IFS='|' read -r row setup key want pattern; do
  faults=0
  copy=$work/$row/regdel
  case $setup in in\ *) copy="$work/$row/${setup#in }" ;; esac
  mkdir -p "$copy"
  cp -R "$folder/." "$copy/"
  if [ "$key" = planted ]; then
    real_reg add "$target" /v Mine /d keep /f >/dev/null
    real_reg add "$target\\below" /v Number /t REG_DWORD /d 42 /f >/dev/null
  fi
  snapshot >"$work/before"
  fault=
  name=$script
  case $setup in
  reg\ *)
    fault=${setup#reg }
    overrides on
    for bits in system32 syswow64; do
      [ -f "$work/reg-$bits.exe" ] && cp "$failing" "$windows/$bits/reg.exe"
    done
    ;;
  beside)
    fault=every
    for tool in reg findstr certutil; do cp "$failing" "$copy/$tool.exe"; done
    ;;
  by-path) name=$(winepath -w "$copy/$script" </dev/null 2>/dev/null | tr -d '\r') ;;
  no-exe) printf 'not a program\r\n' >"$copy/$exe" ;;
  esac
  code=0
  (cd "$copy" && REGDEL_REG_FAULT=$fault wine cmd /c "$name" </dev/null) >"$work/raw" 2>&1 || code=$?
  tr -d '\r' <"$work/raw" >"$work/out"
  if [ -n "$fault" ] && [ "$setup" != beside ]; then
    for bits in system32 syswow64; do
      [ -f "$work/reg-$bits.exe" ] && cp "$work/reg-$bits.exe" "$windows/$bits/reg.exe"
    done
    overrides off
  fi
  snapshot >"$work/after"

  [ "$code" -eq "$want" ] || fail "exit code $code, not $want"
  grep -q -- "$pattern" "$work/out" || fail "no line matching '$pattern'"
  if [ "$setup" != by-path ] && grep -q '^Press a key' "$work/out"; then
    fail "waits for a key, started from a console"
  fi
  if [ "$key" = planted ] && grep -q '^PASS \|^FAIL \|^SKIPPED ' "$work/out"; then
    fail "ran a case where it could not show $target absent"
  fi
  cmp -s "$work/before" "$work/after" || fail "HKCU\\Software changed:
$(diff "$work/before" "$work/after")"
  [ "$key" = planted ] && real_reg delete "$target" /f >/dev/null
  if [ "$faults" -ne 0 ]; then
    echo "$script said (exit code $code):"
    sed 's/^/  | /' "$work/out"
  fi
done <<EOF
$rows
EOF
restore
exit "$status"
