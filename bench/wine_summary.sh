#!/bin/bash
# The Wine benchmark's summary phase: turns the raw results that wine_run.sh
# left in RESULTS (bench/wine_settings.sh) into wine.md, the tables of the
# run, and wine_time_per_key.dat, the plot's data, with
# bench/summarize_wine.py, and prints wine.md. It measures nothing, so it can
# be run again on a finished run's results.
set -euo pipefail
# shellcheck source=bench/wine_settings.sh
. "$(dirname "$0")/wine_settings.sh"
cd "$root"
[ -f "$results/wine.tsv" ] || fail "no $results/wine.tsv: run bench/wine_run.sh first"
python3 bench/summarize_wine.py "$results/wine.tsv" "$results/wine_calls.md" "$cpu" "${LABEL:-}" >"$results/wine.md"
cat "$results/wine.md"
say "done"
