#!/bin/bash
# What a person watching a console sees: runs regdel, with and without its
# output block, in a tmux pane (a real terminal, through Wine's console host)
# on a wide tree, samples the pane every 20 ms and prints how the lines
# arrive: when the first one shows, how many times the screen changes, the
# most lines that arrive at once, and when the last one shows.
# Run after wine_bench.sh (it reuses that script's prefix and programs, and
# ends with what the build phase recorded they were built from).
# Env: BUILD (build/bench-win; relative to the checkout or absolute), KEYS
#      (5000), CPU (last CPU, "none" to not pin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD:-build/bench-win}
[[ $build == /* ]] || build="$root/$build"
keys=${KEYS:-5000}
cpu=${CPU:-$(($(nproc) - 1))}
pin=()
if [ "$cpu" != none ]; then
  pin=(taskset -c "$cpu")
fi
provenance="$build/bench/provenance.txt"
[ -f "$provenance" ] || {
  echo "no $provenance: run bench/wine_bench.sh (or bench/wine_build.sh) first" >&2
  exit 1
}
{
  read -r built_from
  read -r walk_source
} <"$provenance"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bin="$build/bench/win"
session=watch
# A server of our own, whose history keeps every line the pane scrolls.
conf="$build/bench/work/watch.tmux.conf"
mkdir -p "$(dirname "$conf")"
echo 'set -g history-limit 1000000' >"$conf"
t() { tmux -L "regdel-watch-$$" -f "$conf" "$@"; }

"${pin[@]}" wineserver -p30
trap 't kill-server 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT

watch() {
  local program=$1
  "${pin[@]}" wine "$bin/build_tree.exe" wide "$keys"
  t new-session -d -s "$session" -x 100 -y 30 \
    "$(printf '%q ' "${pin[@]}" wine "$program"); echo WATCH-DONE; sleep 30"
  local start last=-1 now lines changes=0 biggest=0 first="" final=""
  start=$(date +%s%N)
  while :; do
    # Lines written so far: those scrolled off plus those on the screen.
    read -r history cursor < <(t display -p -t "$session" '#{history_size} #{cursor_y}')
    lines=$((history + cursor))
    now=$((($(date +%s%N) - start) / 1000000))
    if ((lines != last)); then
      ((last >= 0 && lines - last > biggest)) && biggest=$((lines - last))
      ((lines > 0)) && [ -z "$first" ] && first=$now
      changes=$((changes + 1))
      last=$lines
    fi
    if t capture-pane -p -t "$session" | grep -q WATCH-DONE; then
      final=$now
      break
    fi
    sleep 0.02
  done
  t kill-session -t "$session"
  printf '| %s | %d | %s | %d | %d | %s |\n' "$(basename "$program" .exe)" "$keys" "$first" "$changes" "$biggest" \
    "$final"
}

echo "| program | keys | first line shown (ms) | screen changes seen | most lines at once | run over (ms) |"
echo "|---|---:|---:|---:|---:|---:|"
watch "$build/app/regdel.exe"
watch "$bin/regdel_unbuffered.exe"
echo
echo "Built from $built_from; walk source $walk_source."
