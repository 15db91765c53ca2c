#!/usr/bin/env python3
"""Turns the runs of wine_bench.sh into Markdown: for each output sink, the
ratio of regdel's time to each peer's per shape and size; then every cell's
medians with their spread, time per key, and the runs that failed, with why;
then how the time per key grows with the size of the tree.
Also writes the plot's data file beside the runs. What the runs were built
from (the commit and the walk's source hash) is read from wine.tsv's first
line, which wine_run.sh writes, and stated at the top of both.
Usage: summarize_wine.py wine.tsv calls.md CPU [LABEL]"""
import csv
import os
import statistics
import sys
from collections import defaultdict

PROGRAMS = ["regdel", "regdel-unbuffered", "reg", "RegDeleteTreeW"]
PROGRAM_NAMES = {"regdel": "regdel", "regdel-unbuffered": "regdel-unbuffered", "reg": "reg delete /f",
                 "RegDeleteTreeW": "RegDeleteTreeW"}
SINKS = ["file", "pipe", "null", "console"]
SINK_NAMES = {"file": "file", "pipe": "pipe", "null": "/dev/null", "console": "console (pty)"}
# The built shapes, then the real tree (a fresh prefix's HKLM\Software).
SHAPES = ["wide", "bushy", "deep", "real"]
PEERS = ["reg", "RegDeleteTreeW"]
# How a result of wine_run.sh begins the line that says what it measured:
# "Built from <commit>; walk source <hash>." (bench/walk_source.sh).
BUILT_FROM = "Built from "

# Columns of the plot's data file: µs per deleted key, medians of the runs
# that succeeded.
PLOT_SERIES = [(shape, sink, p) for shape in ("wide", "bushy") for sink in ("file", "null", "console")
               for p in PROGRAMS]


def print_table_file(title, path):
    """Prints a table that another step of the run wrote, under its title,
    without the line that says what it was built from: wine.md says that
    once, at its top."""
    if os.path.exists(path):
        print()
        print(title)
        print()
        with open(path) as f:
            print("".join(line for line in f if not line.startswith(BUILT_FROM)).rstrip())


def write_plot_data(runs, path, built_from):
    with open(path, "w") as f:
        f.write("# keys, then µs per deleted key (median) for each shape/sink/program; NaN: not run or failed\n")
        f.write("# keys " + " ".join("/".join(s) for s in PLOT_SERIES) + "\n")
        if built_from:
            f.write(f"# {built_from}\n")
        for keys in sorted({k for (k, shape, _, _) in runs if shape in {s for s, _, _ in PLOT_SERIES}}):
            cols = []
            for shape, sink, p in PLOT_SERIES:
                values = runs.get((keys, shape, sink, p))
                cols.append(f"{statistics.median(values) / (keys + 1) * 1e6:.2f}" if values else "NaN")
            f.write(f"{keys} " + " ".join(cols) + "\n")


def cell_order(cell):
    """By shape, then size, then sink."""
    keys, shape, sink = cell[:3]
    return (SHAPES.index(shape), keys, SINKS.index(sink))


class Run:
    """The runs of one measurement: seconds of the runs that succeeded, by
    round, and the reasons of those that failed."""

    def __init__(self):
        self.ok = {}
        self.failed = []


def load(tsv):
    """The runs by cell, and the line of the file that says what they were
    built from ("" where it has none)."""
    cells = defaultdict(Run)
    built_from = ""
    with open(tsv) as f:
        lines = []
        for line in f:
            if line.startswith("# " + BUILT_FROM):
                built_from = line[2:].strip()
            elif not line.startswith("#"):
                lines.append(line)
        for row in csv.DictReader(lines, delimiter="\t"):
            cell = cells[(int(row["keys"]), row["shape"], row["sink"], row["program"])]
            status = row.get("status") or "ok"
            if status == "ok":
                cell.ok[int(row["run"])] = float(row["seconds"])
            else:
                cell.failed.append((int(row["run"]), status))
    return cells, built_from


def median(run):
    return statistics.median(run.ok.values()) if run and run.ok else None


def failed_note(run):
    """'failed in 2 of 3 runs: why' for a program with failed runs, else ''."""
    if not run or not run.failed:
        return ""
    reasons = sorted({why for _, why in run.failed})
    return f"failed in {len(run.failed)} of {len(run.failed) + len(run.ok)} runs: {'; '.join(reasons)}"


def ratio_range(a, b):
    """The ratio of the medians, and lowest to highest of the ratios taken
    within each round, where the two ran one after the other on the same
    tree."""
    if not a or not b or not a.ok or not b.ok:
        return None
    by_round = [a.ok[i] / b.ok[i] for i in a.ok if i in b.ok]
    text = f"{median(a) / median(b):.2f}"
    if len(by_round) > 1:
        text += f" ({min(by_round):.2f}–{max(by_round):.2f})"
    return text


def print_ratios(cells, sink, peer):
    """Shapes down, sizes across: regdel's time over the peer's."""
    rows = sorted({(shape, keys) for keys, shape, s, _ in cells if s == sink}, key=lambda r: (SHAPES.index(r[0]), r[1]))
    if not rows:
        return
    sizes = sorted({keys for shape, keys in rows if shape in ("wide", "bushy")})
    print()
    print(f"regdel's time over {PROGRAM_NAMES[peer]}'s, output to {SINK_NAMES[sink]} "
          "(below 1: regdel is faster; lowest–highest of the rounds in brackets):")
    print()
    print("| shape | " + " | ".join(f"{k:,} keys" for k in sizes) + " | at its own size |")
    print("|---|" + "---:|" * (len(sizes) + 1))
    for shape in [s for s in SHAPES if any(r[0] == s for r in rows)]:
        cols = []
        own = "–"
        for shape_, keys in rows:
            if shape_ != shape:
                continue
            a, b = cells.get((keys, shape, sink, "regdel")), cells.get((keys, shape, sink, peer))
            text = ratio_range(a, b) or ("failed" if failed_note(a) or failed_note(b) else "–")
            if shape in ("wide", "bushy"):
                cols.append((keys, text))
            else:
                own = f"{text} at {keys:,} keys"
        by_size = dict(cols)
        print(f"| {shape} | " + " | ".join(by_size.get(k, "–") for k in sizes) + f" | {own} |")


def print_head(intro, lead, align):
    """A table's intro and head: its leading columns, then one per program."""
    print()
    print(intro)
    print()
    print("| " + " | ".join(lead + [PROGRAM_NAMES[p] for p in PROGRAMS]) + " |")
    print("|" + align + "---:|" * len(PROGRAMS))


def print_cells(cells):
    """Every cell: medians, spread, µs per key, failures."""
    print_head("Every cell: median seconds, fastest–slowest run in brackets, µs per deleted key after the slash, "
               "[runs that succeeded].", ["shape", "keys", "sink"], "---|---:|---|")
    notes = []
    for keys, shape, sink in sorted({c[:3] for c in cells}, key=cell_order):
        cols = []
        for p in PROGRAMS:
            run = cells.get((keys, shape, sink, p))
            if not run:
                cols.append("–")
                continue
            text = "failed"
            if run.ok:
                values = run.ok.values()
                m = statistics.median(values)
                text = f"{m:.2f} ({min(values):.2f}–{max(values):.2f}) / {m / (keys + 1) * 1e6:.0f} [{len(run.ok)}]"
            if run.failed:
                text += " †"
                notes.append(f"{shape}, {keys:,} keys, {SINK_NAMES[sink]}, {PROGRAM_NAMES[p]}: {failed_note(run)}.")
            cols.append(text)
        print(f"| {shape} | {keys:,} | {SINK_NAMES[sink]} | " + " | ".join(cols) + " |")
    print()
    if notes:
        print("† Failed runs (left out of the medians):")
        print()
        for note in notes:
            print(f"- {note}")
    else:
        print("No run failed: every program removed the whole tree and exited 0 in every run.")


def print_growth(cells):
    """Each program's time per deleted key at one size over the size below,
    from the raw medians, for the shapes timed at several sizes."""
    steps = []
    for shape in ("wide", "bushy"):
        sizes = sorted({keys for keys, s, _, _ in cells if s == shape})
        steps += [(shape, small, large) for small, large in zip(sizes, sizes[1:])]
    if not steps:
        return
    print_head("Growth of the time per deleted key from one size to the next (medians; above 1: a key costs more "
               "in the larger tree):", ["shape", "sink", "sizes"], "---|---|---|")
    for shape, small, large in steps:
        for sink in SINKS:
            cols = []
            for p in PROGRAMS:
                a, b = median(cells.get((small, shape, sink, p))), median(cells.get((large, shape, sink, p)))
                cols.append(f"{b / (large + 1) / (a / (small + 1)):.2f}" if a and b else "–")
            if any(c != "–" for c in cols):
                print(f"| {shape} | {SINK_NAMES[sink]} | {small:,} → {large:,} | " + " | ".join(cols) + " |")


def main(tsv, calls_md, cpu, label=""):
    cells, built_from = load(tsv)
    if label:
        print(f"**{label}**")
        print()
    if built_from:
        print(built_from)
        print()
    print("regdel is the product (output gathered in a 64 KiB block), regdel-unbuffered the same walk with the")
    print("runtime's default buffering (none on a character device), reg delete /f and RegDeleteTreeW the peers.")
    for sink in SINKS:
        for peer in PEERS:
            print_ratios(cells, sink, peer)
    print_cells(cells)
    print_growth(cells)
    write_plot_data({c: list(r.ok.values()) for c, r in cells.items() if r.ok},
                    tsv.rsplit(".", 1)[0] + "_time_per_key.dat", built_from)
    here = os.path.dirname(calls_md)
    print_table_file("The machine and its load:", os.path.join(here, "wine_machine.md"))
    print_table_file("The real tree (shape real):", os.path.join(here, "wine_real_tree.md"))
    print_table_file("Registry calls (WINEDEBUG=+relay) and server requests (wineserver -d1) per key:", calls_md)
    print_table_file("Cost of each step regdel makes, timed in a loop (bench/win/op_cost.cpp):",
                     os.path.join(here, "wine_ops.md"))
    print_table_file("An open and its close, by the full path against depth, and by one name under the parent's handle "
                     "(bench/win/open_depth.cpp):", os.path.join(here, "wine_open_depth.md"))
    print()
    print(f"Pinned to CPU {cpu} (server and programs)." if cpu != "none" else "Not pinned.")


if __name__ == "__main__":
    main(*sys.argv[1:5])
