#!/bin/bash
# Runs the native benchmarks of RegDelnode on the stand-in registry and
# writes native.json to the results folder, then prints (and writes to
# native.md there) the table of medians and the growth of time per key from
# 1,000 to 1,000,000 keys. native.json's context, and with it native.md and
# the plot's data, records the commit and the walk's source hash that the
# benchmark was built from (bench/walk_source.sh), taken before the build.
# Usage: bench/native_bench.sh [extra benchmark flags...]
#   e.g. --benchmark_filter=keys:1000/ for the small trees only.
# Env: BUILD (default build/bench-dev), CPU (pin to this core, default none),
#      REPETITIONS (default 5), MIN_TIME (seconds per repetition, default 1),
#      RESULTS (the results folder, default bench/results).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD:-build/bench-dev}
results=${RESULTS:-bench/results}
out=$results/native.json
mkdir -p "$results"

commit=$(git log -1 --format=%h 2>/dev/null || echo "an unknown commit")
case $(bench/walk_source.sh built-from) in
  *", with uncommitted changes") commit="$commit with uncommitted changes" ;;
esac
walk_source=$(bench/walk_source.sh hash)
cmake --preset native -B "$build" >/dev/null
cmake --build "$build" -j4 --target regdelnode_bench >/dev/null

pin=()
if [ -n "${CPU:-}" ]; then
  pin=(taskset -c "$CPU")
fi
"${pin[@]}" "$build/bench/regdelnode_bench" \
  --benchmark_repetitions="${REPETITIONS:-5}" --benchmark_min_time="${MIN_TIME:-1}" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_out="$out" --benchmark_out_format=json \
  --benchmark_context="built_from=$commit,walk_source=$walk_source" "$@"

python3 bench/summarize_native.py "$out" | tee "$results/native.md"
