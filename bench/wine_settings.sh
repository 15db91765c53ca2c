# The settings of the Wine benchmark's phases (wine_build.sh, wine_run.sh,
# wine_summary.sh), read from the environment with their defaults: sourced
# by each phase, so that all three agree on where the build and the results
# are. It sets variables and changes nothing.
#
# Env: BUILD (build/bench-win; relative to the checkout or absolute),
#      RUNS (runs per cell: 5 up to 20,000 keys,
#      3 above), SIZES ("1000 10000 100000": the sizes of wide and bushy),
#      DEEP_KEYS (10000: the one size of deep, whatever SIZES says),
#      SHAPES ("wide bushy deep real"), SINKS ("file null console"; "pipe"
#      too on request), CONSOLE_SIZES (every size: the sizes of wide and
#      bushy that also go to the console; deep and the real tree always do),
#      UNBUFFERED_SINKS ("null console": where regdel-unbuffered runs; on a
#      file and a pipe the runtime buffers it as regdel's block does),
#      TIMEOUT (900: seconds one program may take before its run fails),
#      REAL_KEYS (the whole export: cut the real tree to its first N keys),
#      CPU (last CPU; "none" to leave scheduling alone; the programs and
#      the server share it, the builds and checks too),
#      RELAY (1: count each program's registry calls and server requests
#      per key), RELAY_SIZES ("1000 2000": the built trees they are counted
#      on; the real tree is counted whole and against the target alone),
#      RELAY_SHAPES ("wide bushy deep real"),
#      OPS (2000: repetitions of each step in the step costs; ten times as
#      many opens at each depth in the costs of an open by depth),
#      RESULTS (bench/results), LABEL (a line naming the walk measured, put
#      at the top of wine.md with the commit it was built from).
#      QUICK=1: a check that everything runs: 1,000 keys
#      of each shape (the first 1,000 of the real tree), one run per cell,
#      200 repetitions of each step, no relay counts, and results to
#      $BUILD/quick-results unless RESULTS says otherwise.
# shellcheck shell=bash disable=SC2034
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-build/bench-win}
[[ $build == /* ]] || build="$root/$build"
if [ "${QUICK:-0}" = 1 ]; then
  : "${RUNS:=1}" "${SIZES:=1000}" "${DEEP_KEYS:=1000}" "${REAL_KEYS:=1000}" "${RELAY:=0}" "${OPS:=200}"
  : "${RESULTS:=$build/quick-results}"
fi
sizes=${SIZES:-"1000 10000 100000"}
deep_keys=${DEEP_KEYS:-10000}
shapes=${SHAPES:-"wide bushy deep real"}
sinks=${SINKS:-"file null console"}
console_sizes=${CONSOLE_SIZES:-$sizes}
unbuffered_sinks=${UNBUFFERED_SINKS:-"null console"}
limit=${TIMEOUT:-900}
cpu=${CPU:-$(($(nproc) - 1))}
relay=${RELAY:-1}
relay_sizes=${RELAY_SIZES:-"1000 2000"}
relay_shapes=${RELAY_SHAPES:-"wide bushy deep real"}
if [ "$relay" != 1 ]; then
  relay_shapes=""
fi
ops=${OPS:-2000}
results=${RESULTS:-bench/results}
[[ $results == /* ]] || results="$root/$results"
# What the build phase leaves for the run: the commit and the walk's source
# hash of what it built (bench/walk_source.sh).
provenance="$build/bench/provenance.txt"
# The phases' messages count their seconds from the whole run's start.
: "${BENCH_STARTED:=$(date +%s)}"
export BENCH_STARTED
say() { printf '[%4ds] %s\n' $(($(date +%s) - BENCH_STARTED)) "$*" >&2; }
fail() {
  echo "$*" >&2
  exit 1
}
