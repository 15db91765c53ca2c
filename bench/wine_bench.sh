#!/bin/bash
# Times regdel.exe on Wine's real registry against two peers: `reg delete
# /f` and a one-call RegDeleteTreeW program (a timing peer only), with the
# output going to a file, a pipe, /dev/null (a character device) and a
# console (a pseudo-terminal, through Wine's console host). Also times
# regdel with the runtime's default buffering, as before its entry gathered
# the lines in a block. Runs alternate between the programs; medians go to
# bench/results/wine.md, every run to bench/results/wine.tsv.
#
# Everything runs in a throwaway prefix inside the build tree, with one
# persistent wineserver for the timed runs that is killed at the end (the
# counts of calls and requests get a tracing server of their own), and is
# pinned to one CPU:
# on this virtual machine a server round trip that crosses CPUs costs
# several times more (see RESULTS.md), which would drown the programs'
# differences.
#
# The programs are targets of the windows preset (bench/win/CMakeLists.txt),
# built into a tree of their own with the product's flags and libraries.
#
# Trees are built by bench/win/build_tree.cpp, one RegCreateKeyExW per key
# under its parent's handle (faster than a `regedit /s` import of the same
# tree: 1.2-1.4 s against 2.0-2.2 s for 50,000 keys).
#
# Env: BUILD (build/bench-win; relative to the checkout or absolute),
#      RUNS (runs per cell: 5 up to 10,000 keys,
#      3 above), SIZES ("10000 50000"),
#      SHAPES ("wide bushy"), SINKS ("file pipe null console"),
#      CONSOLE_SIZES ("10000": the unbuffered console costs ms a line),
#      CPU (last CPU; "none" to leave scheduling alone),
#      RELAY (1: count each program's registry calls and server requests
#      per key), RELAY_SIZES ("1000 2000": the trees they are counted on),
#      RELAY_SHAPES ("wide bushy deep": deep is chains of 250, counted only),
#      OPS (2000: repetitions of each step in the step costs),
#      RESULTS (bench/results).
#      QUICK=1: a check that everything runs, in about half a minute: 1,000 keys,
#      one run per cell, 200 repetitions of each step, no relay counts, and
#      results to $BUILD/quick-results unless RESULTS says otherwise.
# Takes about 9 minutes with the defaults.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD:-build/bench-win}
[[ $build == /* ]] || build="$root/$build"
if [ "${QUICK:-0}" = 1 ]; then
  : "${RUNS:=1}" "${SIZES:=1000}" "${CONSOLE_SIZES:=1000}" "${RELAY:=0}" "${OPS:=200}" "${RESULTS:=$build/quick-results}"
fi
runs_for() { if [ -n "${RUNS:-}" ]; then echo "$RUNS"; elif (($1 <= 10000)); then echo 5; else echo 3; fi; }
sizes=${SIZES:-"10000 50000"}
shapes=${SHAPES:-"wide bushy"}
sinks=${SINKS:-"file pipe null console"}
console_sizes=${CONSOLE_SIZES:-"10000"}
cpu=${CPU:-$(($(nproc) - 1))}
relay=${RELAY:-1}
relay_sizes=${RELAY_SIZES:-"1000 2000"}
relay_shapes=${RELAY_SHAPES:-"wide bushy deep"}
ops=${OPS:-2000}
results=${RESULTS:-bench/results}
mkdir -p "$results"
started=$(date +%s)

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

say() { printf '[%4ds] %s\n' $(($(date +%s) - started)) "$*" >&2; }

# --- build ------------------------------------------------------------------
say "building regdel.exe and the benchmark's programs"
# Configure output is shown only when it fails; the Wine suite is not needed.
if ! log=$(cmake --preset windows -B "$build" -DREGDEL_BUILD_TESTS=OFF 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
cmake --build "$build" -j4 --target regdel regdel_unbuffered build_tree delete_tree op_cost >/dev/null
regdel="$build/app/regdel.exe"

# --- prefix and server ---------------------------------------------------------
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
wineserver -k 2>/dev/null || true
sleep 1
# One server for the whole run: it outlives each program by 30 s instead of
# starting afresh (with the prefix's services) for every one.
"${pin[@]}" wineserver -p30
trap 'wineserver -k 2>/dev/null || true' EXIT
w() { "${pin[@]}" wine "$@"; }
w cmd /c exit >/dev/null 2>&1 || true

# --- tree building --------------------------------------------------------------
now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }
build_tree() { w "$bin/build_tree.exe" "$1" "$2"; }

# A tree from nothing, counted: the builder makes what the runs assume.
w "$bin/delete_tree.exe" >/dev/null
for shape in $(xargs -n 1 <<<"$shapes $relay_shapes" | sort -u); do
  build_tree "$shape" 1000
  count=$(w "$bin/build_tree.exe" count | tr -d '\r')
  w "$bin/delete_tree.exe" >/dev/null
  if [ "$count" != 1000 ]; then
    echo "build_tree made $count keys of the $shape tree, not 1000" >&2
    exit 1
  fi
done

# --- same lines with and without the block --------------------------------------
for shape in $shapes; do
  build_tree "$shape" 1000
  w "$regdel" >"$work/buffered.txt"
  build_tree "$shape" 1000
  w "$bin/regdel_unbuffered.exe" >"$work/unbuffered.txt"
  if ! cmp -s "$work/buffered.txt" "$work/unbuffered.txt" || [ "$(tail -1 "$work/buffered.txt" | tr -d '\r')" != "RegDelnode() returns 1" ]; then
    echo "regdel printed different lines with and without its output block ($shape)" >&2
    exit 1
  fi
done
say "regdel prints the same lines with and without its output block"

# --- calls per key ---------------------------------------------------------------
# Each program once on two sizes of each shape, with the relay trace (the
# program's own registry calls) under a server of its own that traces every
# request; bench/count_calls.py keeps what is the program's own. The timed
# runs below get the ordinary server back.
calls_md="$results/wine_calls.md"
if [ "$relay" = 1 ]; then
  calls_tsv="$work/calls.tsv"
  server_log="$work/server_trace.txt"
  printf 'shape\tprogram\tkeys\tregistry_calls\tserver_requests\twrites\tby_request\n' >"$calls_tsv"
  wineserver -k 2>/dev/null || true
  sleep 1
  "${pin[@]}" wineserver -f -d1 -p30 2>"$server_log" &
  w cmd /c exit >/dev/null 2>&1 || true
  for shape in $relay_shapes; do
    for tool in regdel regdel-unbuffered reg RegDeleteTreeW; do
      for keys in $relay_sizes; do
        build_tree "$shape" "$keys"
        log="$work/relay_${shape}_${tool}_$keys.txt"
        before=$(stat -c %s "$server_log")
        case $tool in
          regdel) exe=regdel.exe && WINEDEBUG=+relay,+loaddll w "$regdel" >/dev/null 2>"$log" ;;
          regdel-unbuffered) exe=regdel_unbuffered.exe && WINEDEBUG=+relay,+loaddll w "$bin/regdel_unbuffered.exe" >/dev/null 2>"$log" ;;
          reg) exe=reg.exe && WINEDEBUG=+relay,+loaddll w reg delete 'HKCU\Software\TestDir' /f >/dev/null 2>"$log" ;;
          RegDeleteTreeW) exe=delete_tree.exe && WINEDEBUG=+relay,+loaddll w "$bin/delete_tree.exe" >/dev/null 2>"$log" ;;
        esac
        after=$(stat -c %s "$server_log")
        tail -c +$((before + 1)) "$server_log" | head -c $((after - before)) >"$work/server_run.txt"
        python3 bench/count_calls.py count "$log" "$work/server_run.txt" "$WINEPREFIX" "$exe" "$shape" "$tool" "$keys" >>"$calls_tsv"
        rm -f "$log" "$work/server_run.txt"
      done
    done
  done
  wineserver -k 2>/dev/null || true
  wait
  rm -f "$server_log"
  python3 bench/count_calls.py table "$calls_tsv" >"$calls_md"
  "${pin[@]}" wineserver -p30
  w cmd /c exit >/dev/null 2>&1 || true
  say "calls per key counted"
fi

# --- timed runs ------------------------------------------------------------------
tsv="$results/wine.tsv"
printf 'keys\tshape\tsink\tprogram\trun\tseconds\n' >"$tsv"

# Runs one program with its output on one sink; prints the seconds taken.
timed() {
  local sink=$1
  shift
  local t0 t1
  t0=$(now)
  case $sink in
    file) "$@" >"$work/out.txt" ;;
    pipe) "$@" | cat >/dev/null ;;
    null) "$@" >/dev/null ;;
    console) script -qfec "$(printf '%q ' "$@")" /dev/null >/dev/null ;;
  esac
  t1=$(now)
  elapsed "$t0" "$t1"
}

run_tool() {
  case $1 in
    regdel) timed "$2" "${pin[@]}" wine "$regdel" ;;
    regdel-unbuffered) timed "$2" "${pin[@]}" wine "$bin/regdel_unbuffered.exe" ;;
    reg) timed "$2" "${pin[@]}" wine reg delete 'HKCU\Software\TestDir' /f ;;
    RegDeleteTreeW) timed "$2" "${pin[@]}" wine "$bin/delete_tree.exe" ;;
  esac
}

tools=(regdel regdel-unbuffered reg RegDeleteTreeW)
for keys in $sizes; do
  for shape in $shapes; do
    for sink in $sinks; do
      if [ "$sink" = console ] && [[ " $console_sizes " != *" $keys "* ]]; then
        continue
      fi
      for run in $(seq 1 "$(runs_for "$keys")"); do
        # Alternate the programs, starting each round with another one.
        set -- "${tools[@]}"
        for _ in $(seq 2 "$run"); do set -- "${@:2}" "$1"; done
        for tool in "$@"; do
          build_tree "$shape" "$keys"
          seconds=$(run_tool "$tool" "$sink")
          if [ "$(w "$bin/build_tree.exe" exists | tr -d '\r')" != absent ]; then
            echo "$tool left the tree behind ($shape $keys $sink)" >&2
            exit 1
          fi
          printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$keys" "$shape" "$sink" "$tool" "$run" "$seconds" >>"$tsv"
        done
      done
      say "$keys $shape $sink done"
    done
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
say "step costs measured"

python3 bench/summarize_wine.py "$tsv" "$calls_md" "$cpu" >"$results/wine.md"
cat "$results/wine.md"
say "done"
