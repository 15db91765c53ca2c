#!/bin/bash
# The Wine benchmark's build phase: builds regdel.exe and the programs of
# bench/win/ with the windows preset into BUILD (bench/wine_settings.sh), a
# tree of their own with the product's flags and libraries, and records in
# BUILD/bench/provenance.txt what they were built from: the commit checked
# out and the hash of the walk's source (bench/walk_source.sh), both taken
# before the build starts, as the checkout may move on while the run goes.
# The run phase copies them into every result it writes.
set -euo pipefail
# shellcheck source=bench/wine_settings.sh
. "$(dirname "$0")/wine_settings.sh"
cd "$root"

built_from=$(bench/walk_source.sh built-from)
walk_source=$(bench/walk_source.sh hash)
say "building regdel.exe and the benchmark's programs"
# Configure output is shown only when it fails; the Wine suite is not needed.
if ! log=$(cmake --preset windows -B "$build" -DREGDEL_BUILD_TESTS=OFF 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
cmake --build "$build" -j4 --target regdel regdel_unbuffered build_tree platform_delete_tree op_cost open_depth >/dev/null
mkdir -p "$(dirname "$provenance")"
printf '%s\n%s\n' "$built_from" "$walk_source" >"$provenance"
