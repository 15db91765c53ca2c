#!/usr/bin/env python3
"""Turns the runs of wine_bench.sh into Markdown: medians per size, shape and
output sink for each program, time per key, and the ratios of regdel to its
peers. Usage: summarize_wine.py wine.tsv calls.md CPU [LABEL [BUILT_FROM]]"""
import csv
import os
import statistics
import sys
from collections import defaultdict

PROGRAMS = ["regdel", "regdel-unbuffered", "reg", "RegDeleteTreeW"]
SINKS = ["file", "pipe", "null", "console"]
SINK_NAMES = {"file": "file", "pipe": "pipe", "null": "/dev/null", "console": "console (pty)"}
# The built shapes, then the real tree (a fresh prefix's HKLM\Software).
SHAPES = ["wide", "bushy", "deep", "real"]


# Columns of the plot's data file: µs per deleted key, medians.
PLOT_SERIES = [(shape, sink, p) for shape in ("wide", "bushy") for sink in ("file", "console")
               for p in ("regdel", "regdel-unbuffered", "reg", "RegDeleteTreeW")]


def print_table_file(title, path):
    """Prints a table that another step of the run wrote, under its title."""
    if os.path.exists(path):
        print()
        print(title)
        print()
        with open(path) as f:
            print(f.read().rstrip())


def write_plot_data(runs, path):
    with open(path, "w") as f:
        f.write("# keys, then µs per deleted key (median) for each shape/sink/program\n")
        f.write("# keys " + " ".join("/".join(s) for s in PLOT_SERIES) + "\n")
        for keys in sorted({k for (k, shape, _, _) in runs if shape in {s for s, _, _ in PLOT_SERIES}}):
            cols = []
            for shape, sink, p in PLOT_SERIES:
                values = runs.get((keys, shape, sink, p))
                cols.append(f"{statistics.median(values) / (keys + 1) * 1e6:.2f}" if values else "NaN")
            f.write(f"{keys} " + " ".join(cols) + "\n")


def cell_order(cell):
    """Sizes of the built shapes in turn, then the real tree."""
    keys, shape, sink = cell[:3]
    return (shape == "real", keys, SHAPES.index(shape), SINKS.index(sink))


def print_spread(by_round):
    """Per cell, the fastest and slowest run of each program and the ratios
    of regdel to each peer within one round, where the programs ran one
    after the other on the same tree."""
    print()
    print("Spread: fastest to slowest run in seconds, and (half the range over the median) in brackets; "
          "ratios taken within each round, lowest to highest.")
    print()
    print("| keys | shape | sink | regdel | reg delete /f | RegDeleteTreeW | regdel/reg by round "
          "| regdel/RegDeleteTreeW by round |")
    print("|---:|---|---|---:|---:|---:|---:|---:|")
    for keys, shape, sink in sorted({c[:3] for c in by_round}, key=cell_order):
        cell = {p: by_round.get((keys, shape, sink, p), {}) for p in PROGRAMS}

        def span(p):
            values = list(cell[p].values())
            if not values:
                return "–"
            m = statistics.median(values)
            return f"{min(values):.2f}–{max(values):.2f} (±{(max(values) - min(values)) / 2 / m * 100:.0f}%)"

        def ratios(a, b):
            r = [cell[a][i] / cell[b][i] for i in cell[a] if i in cell[b]]
            return f"{min(r):.2f}–{max(r):.2f}" if r else "–"

        print(f"| {keys:,} | {shape} | {SINK_NAMES[sink]} | {span('regdel')} | {span('reg')} "
              f"| {span('RegDeleteTreeW')} | {ratios('regdel', 'reg')} | {ratios('regdel', 'RegDeleteTreeW')} |")


def main(tsv, calls_md, cpu, label="", built_from=""):
    runs = defaultdict(list)
    by_round = defaultdict(dict)
    with open(tsv) as f:
        for row in csv.DictReader(f, delimiter="\t"):
            cell = (int(row["keys"]), row["shape"], row["sink"], row["program"])
            runs[cell].append(float(row["seconds"]))
            by_round[cell][int(row["run"])] = float(row["seconds"])

    if label:
        print(f"**{label}**")
        print()
    if built_from:
        print(f"Built from {built_from}.")
        print()
    print("Medians in seconds (runs per cell in brackets); time per key in µs per deleted key;")
    print("regdel is the product (output gathered in a 64 KiB block), regdel-unbuffered the same walk")
    print("with the runtime's default buffering (none on a character device).")
    print()
    print("| keys | shape | sink | regdel | regdel-unbuffered | reg delete /f | RegDeleteTreeW "
          "| regdel µs/key | regdel/reg | regdel/RegDeleteTreeW | unbuffered/regdel |")
    print("|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for keys, shape, sink in sorted({c[:3] for c in runs}, key=cell_order):
        med = {}
        for p in PROGRAMS:
            values = runs.get((keys, shape, sink, p))
            if values:
                med[p] = (statistics.median(values), len(values))

        def cell(p):
            return f"{med[p][0]:.2f} [{med[p][1]}]" if p in med else "–"

        def ratio(a, b):
            return f"{med[a][0] / med[b][0]:.2f}" if a in med and b in med else "–"

        per_key = f"{med['regdel'][0] / (keys + 1) * 1e6:.0f}" if "regdel" in med else "–"
        print(f"| {keys:,} | {shape} | {SINK_NAMES[sink]} | {cell('regdel')} | {cell('regdel-unbuffered')} "
              f"| {cell('reg')} | {cell('RegDeleteTreeW')} | {per_key} | {ratio('regdel', 'reg')} "
              f"| {ratio('regdel', 'RegDeleteTreeW')} | {ratio('regdel-unbuffered', 'regdel')} |")
    print_spread(by_round)
    write_plot_data(runs, tsv.rsplit(".", 1)[0] + "_time_per_key.dat")
    print_table_file("The real tree (shape real):", os.path.join(os.path.dirname(calls_md), "wine_real_tree.md"))
    print_table_file("Registry calls (WINEDEBUG=+relay) and server requests (wineserver -d1) per key:", calls_md)
    print_table_file("Cost of each step regdel makes, timed in a loop (bench/win/op_cost.cpp):",
                     os.path.join(os.path.dirname(calls_md), "wine_ops.md"))
    print()
    print(f"Pinned to CPU {cpu} (server and programs)." if cpu != "none" else "Not pinned.")


if __name__ == "__main__":
    main(*sys.argv[1:6])
