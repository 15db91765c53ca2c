#!/usr/bin/env python3
"""Summarizes a Google Benchmark JSON file of regdelnode_bench: medians over
the repetitions per shape, sink and size as a Markdown table, the growth of
time per key from the smallest to the largest tree, what /dev/null costs
beside the capture, and a data file for the plot (time per key against
keys, one column pair per shape and sink). Both end with, or carry, the
line that says what the run was built from, from the JSON's context."""
import json
import statistics
import sys
from collections import defaultdict

LIMIT = 1.5  # allowed growth of time per key from 1,000 to 1,000,000 keys


def main(path):
    with open(path) as f:
        data = json.load(f)
    context = data.get("context", {})
    built_from = ""
    if "walk_source" in context:
        commit = context.get("built_from", "an unknown commit")
        built_from = f"Built from {commit}; walk source {context['walk_source']}."
    runs = defaultdict(list)
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        shape, sink = b["label"].split("/")
        runs[(shape, sink, int(b["keys"]))].append(b)

    def med(items, key):
        values = [i[key] for i in items if key in i]
        return statistics.median(values) if values else float("nan")

    rows = {}
    print("| shape | sink | keys | runs | median time (ms) | time per key (µs) | keys/s | calls/key "
          "| instructions/key | cycles/key | LLC misses/key |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for shape in ("wide", "bushy", "deep"):
        for sink in ("capture", "devnull"):
            for keys in sorted(k for (s, o, k) in runs if s == shape and o == sink):
                items = runs[(shape, sink, keys)]
                tpk = med(items, "time_per_key") * 1e6
                rows[(shape, sink, keys)] = (tpk, med(items, "instructions_per_key"), med(items, "cycles_per_key"))
                print(f"| {shape} | {sink} | {keys:,} | {len(items)} | {med(items, 'real_time'):.1f} | {tpk:.2f} "
                      f"| {med(items, 'keys_per_s'):,.0f} | {med(items, 'calls_per_key'):.3f} "
                      f"| {med(items, 'instructions_per_key'):,.0f} | {med(items, 'cycles_per_key'):,.0f} "
                      f"| {med(items, 'cache_misses_per_key'):.2f} |")

    print()
    print(f"Growth of the median time per key from the smallest to the largest tree (limit {LIMIT}x):")
    print()
    print("| shape | sink | smallest | largest | time ratio | instructions ratio | cycles ratio | time within limit |")
    print("|---|---|---:|---:|---:|---:|---:|---|")
    failed = False
    for shape in ("wide", "bushy", "deep"):
        for sink in ("capture", "devnull"):
            sizes = sorted(k for (s, o, k) in rows if s == shape and o == sink)
            if len(sizes) < 2:
                continue
            small, large = rows[(shape, sink, sizes[0])], rows[(shape, sink, sizes[-1])]
            ratio = large[0] / small[0]
            iratio = large[1] / small[1] if small[1] == small[1] and small[1] else float("nan")
            cratio = large[2] / small[2] if small[2] == small[2] and small[2] else float("nan")
            ok = ratio <= LIMIT
            failed |= not ok
            print(f"| {shape} | {sink} | {sizes[0]:,} | {sizes[-1]:,} | {ratio:.2f} | {iratio:.2f} | {cratio:.2f} "
                  f"| {'yes' if ok else 'NO'} |")

    print()
    print("Time per key to /dev/null less time per key to the capture (µs; below 0: /dev/null was the faster):")
    print()
    sizes = sorted({k for (_, _, k) in rows})
    print("| shape | " + " | ".join(f"{k:,} keys" for k in sizes) + " |")
    print("|---|" + "---:|" * len(sizes))
    for shape in ("wide", "bushy", "deep"):
        cols = [f"{rows[(shape, 'devnull', k)][0] - rows[(shape, 'capture', k)][0]:+.2f}"
                if (shape, "devnull", k) in rows and (shape, "capture", k) in rows else "–" for k in sizes]
        print(f"| {shape} | " + " | ".join(cols) + " |")
    if built_from:
        print()
        print(built_from)

    dat = path.rsplit(".", 1)[0] + "_time_per_key.dat"
    with open(dat, "w") as f:
        f.write("# keys, then time per key in microseconds per shape/sink\n")
        series = [(s, o) for s in ("wide", "bushy", "deep") for o in ("capture", "devnull")]
        f.write("# keys " + " ".join(f"{s}/{o}" for s, o in series) + "\n")
        if built_from:
            f.write(f"# {built_from}\n")
        for keys in sorted({k for (_, _, k) in rows}):
            cols = [f"{rows[(s, o, keys)][0]:.4f}" if (s, o, keys) in rows else "NaN" for s, o in series]
            f.write(f"{keys} " + " ".join(cols) + "\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "bench/results/native.json"))
