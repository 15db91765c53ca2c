#!/bin/bash
# Times regdel.exe on Wine's real registry against two peers: `reg delete
# /f` and a one-call RegDeleteTreeW program (a timing peer only), with the
# output going to a file, /dev/null (a character device) and a console (a
# pseudo-terminal, through Wine's console host), and on request a pipe. Also
# times regdel with the runtime's default buffering, as before its entry
# gathered the lines in a block, where that differs: on the character
# devices. Runs alternate between the programs; medians go to
# bench/results/wine.md, every run to bench/results/wine.tsv.
#
# A run that fails (a tree left behind, a non-zero exit, a crash, or no end
# within TIMEOUT) is recorded as failed with the reason, the tree is cleared
# with regdel, and the run goes on; only a tree that cannot be cleared or
# built stops it.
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
# Shapes: wide, bushy and deep (chains of 250 keys) are built by
# bench/win/build_tree.cpp, one RegCreateKeyExW per key under its parent's
# handle. real is a tree nobody here wrote: a fresh prefix's own
# HKLM\Software as `wineboot -i` fills it (about 10,000 keys, a third with
# subkeys, values of five types), exported once per run
# with `reg export` and imported under the target with `regedit /s` before
# every run (bench/real_tree.py moves the key names and describes the tree
# in results/wine_real_tree.md). It has one size, whatever SIZES says.
# Before anything is timed, regdel is checked to be exact on it: result 1,
# the target gone, nothing else under HKCU changed, and as many lines of
# each kind as the tree has keys with and without subkeys.
#
# It runs in three phases, each a script of its own that can also be run
# alone, in this order: wine_build.sh builds the programs and records what
# they were built from; wine_run.sh checks and times them and writes the raw
# results; wine_summary.sh turns those into wine.md and the plot's data.
# bench/wine_settings.sh lists every setting (BUILD, RESULTS, SIZES, SHAPES,
# SINKS, RUNS, CPU, QUICK and the rest) with its default; all three phases
# read them from the environment.
# One cell again: SIZES=10000 SHAPES=bushy SINKS=console RELAY=0 \
#   RESULTS=/tmp/cell bench/wine_bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BENCH_STARTED=$(date +%s)
export BENCH_STARTED
"$here/wine_build.sh"
"$here/wine_run.sh"
"$here/wine_summary.sh"
