#!/bin/bash
# The Wine benchmark's run phase: times the programs that wine_build.sh
# built, on Wine's real registry, and writes the raw results into RESULTS
# (bench/wine_settings.sh has every setting): every timed run to wine.tsv,
# the counts of calls and requests to wine_calls.md, the step costs to
# wine_ops.md and wine_open_depth.md, the real tree to wine_real_tree.md and
# the machine and its load to wine_machine.md. Each of them records the
# commit and the walk's source hash that the build phase recorded.
#
# Before anything is timed it checks that the tree builder makes what the
# runs assume, that regdel prints the same lines with and without its output
# block, and that regdel is exact on the real tree (its result, HKCU
# unchanged outside the target, and as many lines of each kind as the tree
# has keys with and without subkeys). A timed run that fails (a tree left
# behind, a non-zero exit, a crash, or no end within TIMEOUT) is recorded as
# failed with the reason, the tree is cleared with regdel, and the run goes
# on; only a tree that cannot be cleared or built stops it.
set -euo pipefail
# shellcheck source=bench/wine_settings.sh
. "$(dirname "$0")/wine_settings.sh"
cd "$root"
runs_for() { if [ -n "${RUNS:-}" ]; then echo "$RUNS"; elif (($1 <= 20000)); then echo 5; else echo 3; fi; }
[ -f "$provenance" ] || fail "no $provenance: run bench/wine_build.sh first"
{
  read -r built_from
  read -r walk_source
} <"$provenance"
[ -n "$walk_source" ] || fail "$provenance names no walk source hash"
mkdir -p "$results"
# What every result of this run records about what it measured.
stamp_line="Built from $built_from; walk source $walk_source."
stamp() { printf '\n%s\n' "$stamp_line" >>"$1"; }

pin=()
if [ "$cpu" != none ]; then
  pin=(taskset -c "$cpu")
fi

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
bin="$build/bench/win"
work="$build/bench/work"
mkdir -p "$work"
# What this run makes and needs only while it runs: the real tree's prefix
# and files.
tmp=$(mktemp -d "$work/run.XXXXXX")
export_pid=""
load_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  if [ -n "$load_pid" ]; then
    kill "$load_pid" 2>/dev/null || true
  fi
  if [ -n "$export_pid" ]; then
    kill "$export_pid" 2>/dev/null || true
  fi
  if [ -d "$tmp/prefix" ]; then
    WINEPREFIX="$tmp/prefix" wineserver -k 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# 10130 as 10,130.
grouped() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"; }
# The machine, and the load on it every 30 s while the run goes: it is
# shared, and what else runs moves the figures.
machine_md="$results/wine_machine.md"
{
  echo "| what | seen |"
  echo "|---|---|"
  echo "| CPU | $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs online |"
  echo "| memory | $(free -g | awk '/^Mem:/ {print $2 " GiB"}') |"
  echo "| kernel | $(uname -r) |"
  echo "| Wine | $(wine --version 2>/dev/null) |"
  echo "| pinning | $cpu (server, programs, tree builds and checks; taskset -c) |"
  echo "| built from | $built_from |"
  echo "| walk source | $walk_source |"
  echo "| started | $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg) |"
} >"$machine_md"
load_log="$work/load.txt"
: >"$load_log"
(while sleep 30; do cut -d' ' -f1 /proc/loadavg >>"$load_log"; done) &
load_pid=$!
# Whether a shape is timed or counted in this run.
wanted() { [[ " $shapes $relay_shapes " == *" $1 "* ]]; }

# --- the real tree's source, made while the programs build ---------------------
# A prefix of its own, new for every run, with a server of its own, kept off
# the benchmark's CPU. The full run times nothing until it is done.
if wanted real; then
  say "making a fresh prefix for the real tree"
  away=()
  if [ "$cpu" != none ]; then
    others=$(seq 0 $(($(nproc) - 1)) | grep -vx "$cpu" | paste -sd, -)
    if [ -n "$others" ]; then
      away=(taskset -c "$others")
    fi
  fi
  (
    cd "$tmp"
    WINEPREFIX="$tmp/prefix" "${away[@]}" wineboot -i
    WINEPREFIX="$tmp/prefix" "${away[@]}" wine reg export 'HKLM\Software' software.reg /y
    # Ending the server saves the hive, which tells which keys are links.
    WINEPREFIX="$tmp/prefix" wineserver -k
  ) >"$tmp/export.log" 2>&1 &
  export_pid=$!
fi

regdel="$build/app/regdel.exe"

# --- prefix and server ---------------------------------------------------------
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# One server for the whole run: it outlives each program by 30 s instead of
# starting afresh (with the prefix's services) for every one.
"${pin[@]}" wineserver -p30
w() { "${pin[@]}" wine "$@"; }
w cmd /c exit >/dev/null 2>&1 || true
# A file's name as a Windows program takes it.
winpath() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# The target below HKCU, from its one home (bench/target.h) through the
# program that builds the trees.
target=$(w "$bin/build_tree.exe" target | tr -d '\r')
[ -n "$target" ] || fail "build_tree.exe did not print the target's path"

# --- tree building --------------------------------------------------------------
now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }
build_tree() { w "$bin/build_tree.exe" "$1" "$2"; }
count_keys() { w "$bin/build_tree.exe" count | tr -d '\r'; }
# The real tree is imported whole; at 0 keys it is the target alone, the run
# its counts are taken against.
build_target() {
  if [ "$1" != real ]; then
    build_tree "$1" "$2"
  elif [ "$2" = 0 ]; then
    build_tree wide 0
  else
    w regedit /s "$real_reg"
  fi
}

# A tree from nothing, counted: the builder makes what the runs assume.
w "$bin/platform_delete_tree.exe" >/dev/null
for shape in $(xargs -n 1 <<<"$shapes $relay_shapes" | sort -u); do
  [ "$shape" != real ] || continue
  build_tree "$shape" 1000
  count=$(count_keys)
  w "$bin/platform_delete_tree.exe" >/dev/null
  if [ "$count" != 1000 ]; then
    fail "build_tree made $count keys of the $shape tree, not 1000"
  fi
done

# --- the real tree ------------------------------------------------------------
# Made ready where it is first needed: a quick run times the built shapes
# while the fresh prefix is being made.
real_keys=""
real_ready() {
  [ -z "$real_keys" ] || return 0
  if ! wait "$export_pid"; then
    cat "$tmp/export.log" >&2
    fail "could not export HKLM\\Software from a fresh prefix"
  fi
  export_pid=""
  stats=$(python3 bench/real_tree.py prepare "$target" "$tmp/software.reg" "$tmp/prefix/system.reg" "$tmp/real.reg" \
    "$results/wine_real_tree.md" ${REAL_KEYS:+"$REAL_KEYS"})
  read -r real_keys real_with_subkeys real_leaves <<<"$stats"
  rm -rf "$tmp/prefix"
  real_reg=$(winpath "$tmp/real.reg")
  say "real tree: $real_keys keys below the target, $real_with_subkeys with subkeys (the target too), $real_leaves without"

  # regdel exact on it. HKCU is taken before the import, and must be the same
  # after regdel; the import must carry every key and value of the file.
  w reg export HKCU "$(winpath "$tmp/hkcu_before.reg")" /y >/dev/null
  build_target real "$real_keys"
  count=$(count_keys)
  [ "$count" = "$real_keys" ] || fail "the import made $count keys below the target, the file has $real_keys"
  w reg export "HKCU\\$target" "$(winpath "$tmp/imported.reg")" /y >/dev/null
  cmp -s "$tmp/imported.reg" "$tmp/real.reg" || fail "the imported tree exports otherwise than the file imported"
  w "$regdel" >"$work/real_lines.txt"
  [ "$(tail -1 "$work/real_lines.txt" | tr -d '\r')" = "RegDelnode() returns 1" ] || fail "regdel did not return 1 on the real tree"
  [ "$(count_keys)" = absent ] || fail "regdel left the real tree's target behind"
  w reg export HKCU "$(winpath "$tmp/hkcu_after.reg")" /y >/dev/null
  if ! cmp -s "$tmp/hkcu_before.reg" "$tmp/hkcu_after.reg"; then
    diff <(iconv -f UTF-16LE -t UTF-8 "$tmp/hkcu_before.reg") <(iconv -f UTF-16LE -t UTF-8 "$tmp/hkcu_after.reg") >&2 || true
    fail "HKCU outside the target changed between the import and the end of regdel's run"
  fi
  # Each key with subkeys prints six lines of its own, each key without one.
  lines=$(wc -l <"$work/real_lines.txt")
  [ "$lines" = $((6 * real_with_subkeys + real_leaves + 1)) ] ||
    fail "regdel printed $lines lines on the real tree, not 6 x $real_with_subkeys + $real_leaves + 1"
  while IFS='|' read -r expected text; do
    seen=$(grep -c -F "$text" "$work/real_lines.txt" || true)
    [ "$seen" = "$expected" ] || fail "regdel printed \"$text\" $seen times on the real tree, not $expected"
  done <<LINES
$real_leaves|RegDeleteKey() - Key and subkey successfully deleted!
$real_with_subkeys|RegDeleteKey() - Failed to delete key and subkey! Error
$real_with_subkeys|Trying again..
$real_with_subkeys|RegOpenKeyEx() - Key opened successfully!
$real_with_subkeys|RegEnumKeyEx() is pretty fine!
$real_with_subkeys|hKey key was closed successfully!
$real_with_subkeys|RegDeleteKey() is OK!
LINES
  {
    echo
    printf 'Checked before its timed runs: the import made all %s keys below the target and exports byte for byte as the file imported; ' "$(grouped "$real_keys")"
    printf 'regdel printed %s lines (6 for each of the %s keys with subkeys, 1 for each of the %s without, and the result line), ' \
      "$(grouped "$lines")" "$(grouped "$real_with_subkeys")" "$(grouped "$real_leaves")"
    echo 'returned 1, left no target, and HKCU exports the same as before the import.'
  } >>"$results/wine_real_tree.md"
  stamp "$results/wine_real_tree.md"
  say "regdel is exact on the real tree"
  # Same lines with and without the block, as for the built shapes.
  build_target real "$real_keys"
  w "$bin/regdel_unbuffered.exe" >"$work/unbuffered.txt"
  cmp -s "$work/real_lines.txt" "$work/unbuffered.txt" ||
    fail "regdel printed different lines with and without its output block (real)"
}
if wanted real && [ "${QUICK:-0}" != 1 ]; then
  real_ready
fi

# --- same lines with and without the block --------------------------------------
for shape in $shapes; do
  [ "$shape" != real ] || continue
  build_tree "$shape" 1000
  w "$regdel" >"$work/buffered.txt"
  build_tree "$shape" 1000
  w "$bin/regdel_unbuffered.exe" >"$work/unbuffered.txt"
  if ! cmp -s "$work/buffered.txt" "$work/unbuffered.txt" || [ "$(tail -1 "$work/buffered.txt" | tr -d '\r')" != "RegDelnode() returns 1" ]; then
    fail "regdel printed different lines with and without its output block ($shape)"
  fi
done
say "regdel prints the same lines with and without its output block"

# --- calls per key ---------------------------------------------------------------
# Each program once on two sizes of each shape, with the relay trace (the
# program's own registry calls) under a server of its own that traces every
# request; bench/count_calls.py keeps what is the program's own. The real
# tree has one size: it is counted against the target alone. The timed runs
# below get the ordinary server back.
calls_md="$results/wine_calls.md"
if [ -n "$relay_shapes" ]; then
  calls_tsv="$work/calls.tsv"
  server_log="$work/server_trace.txt"
  printf 'shape\tprogram\tkeys\tregistry_calls\tserver_requests\twrites\tby_request\n' >"$calls_tsv"
  # The tracing server must be the only one: the last one gone first.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  "${pin[@]}" wineserver -f -d1 -p30 2>"$server_log" &
  tracing_pid=$!
  w cmd /c exit >/dev/null 2>&1 || true
  for shape in $relay_shapes; do
    shape_sizes=$relay_sizes
    if [ "$shape" = real ]; then
      real_ready
      shape_sizes="0 $real_keys"
    fi
    for tool in regdel regdel-unbuffered reg RegDeleteTreeW; do
      for keys in $shape_sizes; do
        build_target "$shape" "$keys"
        log="$work/relay_${shape}_${tool}_$keys.txt"
        before=$(stat -c %s "$server_log")
        case $tool in
          regdel) exe=regdel.exe && WINEDEBUG=+relay,+loaddll w "$regdel" >/dev/null 2>"$log" ;;
          regdel-unbuffered) exe=regdel_unbuffered.exe && WINEDEBUG=+relay,+loaddll w "$bin/regdel_unbuffered.exe" >/dev/null 2>"$log" ;;
          reg) exe=reg.exe && WINEDEBUG=+relay,+loaddll w reg delete "HKCU\\$target" /f >/dev/null 2>"$log" ;;
          RegDeleteTreeW) exe=platform_delete_tree.exe && WINEDEBUG=+relay,+loaddll w "$bin/platform_delete_tree.exe" >/dev/null 2>"$log" ;;
        esac
        after=$(stat -c %s "$server_log")
        tail -c +$((before + 1)) "$server_log" | head -c $((after - before)) >"$work/server_run.txt"
        [ "$(count_keys)" = absent ] || fail "$tool left the tree behind ($shape $keys, counted)"
        python3 bench/count_calls.py count "$log" "$work/server_run.txt" "$WINEPREFIX" "$exe" "$shape" "$tool" "$keys" >>"$calls_tsv"
        rm -f "$log" "$work/server_run.txt"
      done
    done
    say "$shape counted"
  done
  wineserver -k 2>/dev/null || true
  wait "$tracing_pid" || true
  rm -f "$server_log"
  python3 bench/count_calls.py table "$calls_tsv" >"$calls_md"
  stamp "$calls_md"
  "${pin[@]}" wineserver -p30
  w cmd /c exit >/dev/null 2>&1 || true
  say "calls per key counted"
fi

# --- timed runs ------------------------------------------------------------------
tsv="$results/wine.tsv"
{
  echo "# $stamp_line"
  printf 'keys\tshape\tsink\tprogram\trun\tseconds\tstatus\n'
} >"$tsv"

# Runs one program with its output on one sink, stopped after TIMEOUT
# seconds; prints the seconds taken and the exit status (124: timed out).
timed() {
  local sink=$1
  shift
  local t0 t1 status=0
  t0=$(now)
  case $sink in
    file) timeout -k 10 "$limit" "$@" >"$work/out.txt" || status=$? ;;
    pipe) timeout -k 10 "$limit" "$@" | cat >/dev/null || status=$? ;;
    null) timeout -k 10 "$limit" "$@" >/dev/null || status=$? ;;
    console) timeout -k 10 "$limit" script -qfec "$(printf '%q ' "$@")" /dev/null >/dev/null || status=$? ;;
  esac
  t1=$(now)
  echo "$(elapsed "$t0" "$t1") $status"
}

run_tool() {
  case $1 in
    regdel) timed "$2" "${pin[@]}" wine "$regdel" ;;
    regdel-unbuffered) timed "$2" "${pin[@]}" wine "$bin/regdel_unbuffered.exe" ;;
    reg) timed "$2" "${pin[@]}" wine reg delete "HKCU\\$target" /f ;;
    RegDeleteTreeW) timed "$2" "${pin[@]}" wine "$bin/platform_delete_tree.exe" ;;
  esac
}

# Cells of size and shape.
cells=()
extra=()
[[ " $shapes " != *" deep "* ]] || extra+=("$deep_keys deep")
[[ " $shapes " != *" real "* ]] || extra+=("real real")
# Every size of wide and bushy; deep and the real tree after the first size
# as large as deep's, so that the largest cells come last.
for keys in $sizes; do
  for shape in $shapes; do
    [ "$shape" = deep ] || [ "$shape" = real ] || cells+=("$keys $shape")
  done
  if ((${#extra[@]})) && ((keys >= deep_keys)); then
    cells+=("${extra[@]}")
    extra=()
  fi
done
cells+=("${extra[@]}")
failures=0
for cell in "${cells[@]}"; do
  read -r keys shape <<<"$cell"
  if [ "$shape" = real ]; then
    real_ready
    keys=$real_keys
  fi
  for sink in $sinks; do
    if [ "$sink" = console ] && { [ "$shape" = wide ] || [ "$shape" = bushy ]; } &&
      [[ " $console_sizes " != *" $keys "* ]]; then
      continue
    fi
    tools=(regdel reg RegDeleteTreeW)
    [[ " $unbuffered_sinks " != *" $sink "* ]] || tools=(regdel regdel-unbuffered reg RegDeleteTreeW)
    for run in $(seq 1 "$(runs_for "$keys")"); do
      # Alternate the programs, starting each round with another one.
      set -- "${tools[@]}"
      for _ in $(seq 2 "$run"); do set -- "${@:2}" "$1"; done
      for tool in "$@"; do
        build_target "$shape" "$keys"
        if [ "$shape" = real ] && [ "$(count_keys)" != "$keys" ]; then
          fail "the import made another tree than the file's $keys keys ($sink, run $run)"
        fi
        read -r seconds status <<<"$(run_tool "$tool" "$sink")"
        left=$(count_keys)
        why=ok
        if [ "$status" = 124 ] || [ "$status" = 137 ]; then
          why="no end within $limit s"
        elif [ "$status" != 0 ]; then
          why="exit status $status"
        fi
        if [ "$left" != absent ]; then
          why="${why/#ok/exit status 0}, left the target and $left keys below it"
        fi
        if [ "$why" != ok ]; then
          failures=$((failures + 1))
          say "$tool failed ($shape $keys $sink, run $run): $why"
          # The next program needs the target gone.
          timeout -k 10 "$limit" "${pin[@]}" wine "$regdel" >/dev/null || true
          [ "$(count_keys)" = absent ] || fail "regdel could not clear what $tool left ($shape $keys $sink)"
        fi
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$keys" "$shape" "$sink" "$tool" "$run" "$seconds" "$why" >>"$tsv"
      done
    done
    say "$keys $shape $sink done"
  done
done

# --- cost of each step ---------------------------------------------------------------
ops_md="$results/wine_ops.md"
{
  echo "| step ($(printf "%'d" "$ops") times each) | µs, stdout to a file | µs, to /dev/null | µs, to a console (pty) |"
  echo "|---|---:|---:|---:|"
} >"$ops_md"
w "$bin/op_cost.exe" "$ops" >"$work/ops_out.txt" 2>"$work/ops_file.txt"
w "$bin/op_cost.exe" "$ops" >/dev/null 2>"$work/ops_null.txt"
# script joins the program's stderr to the console, so the table goes to a
# file named on the command line instead.
script -qfec "$(printf '%q ' "${pin[@]}" wine "$bin/op_cost.exe" "$ops") 2>$(printf '%q' "$work/ops_console.txt")" \
  /dev/null >/dev/null
paste -d'|' "$work/ops_file.txt" <(cut -d'|' -f3 "$work/ops_null.txt") <(cut -d'|' -f3 "$work/ops_console.txt") |
  tr -d '\r' | sed 's/||/|/g; s/ *$/ |/' >>"$ops_md"
stamp "$ops_md"
say "step costs measured"
# An open by the full path against the depth of the key, beside one by its
# name under its parent's handle: ten times the steps' repetitions, as the
# differences are a few µs.
w "$bin/open_depth.exe" $((ops * 10)) | tr -d '\r' >"$results/wine_open_depth.md"
stamp "$results/wine_open_depth.md"
say "opens by depth measured"

kill "$load_pid" 2>/dev/null || true
load_pid=""
took=$(($(date +%s) - BENCH_STARTED))
{
  printf '| ended | %s, load average %s |\n' "$(date -u '+%Y-%m-%d %H:%M UTC')" "$(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -s "$load_log" ]; then
    printf '| load, every 30 s | %s samples, lowest %s, median %s, highest %s |\n' "$(wc -l <"$load_log")" \
      "$(sort -n "$load_log" | head -1)" "$(sort -n "$load_log" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')" \
      "$(sort -n "$load_log" | tail -1)"
  fi
  printf '| took | %d min %02d s, %d failed runs |\n' $((took / 60)) $((took % 60)) "$failures"
} >>"$machine_md"
