#!/usr/bin/env python3
"""Counts what one program run of wine_bench.sh asked of the registry.

  count_calls.py count RELAY_LOG SERVER_LOG PREFIX EXE SHAPE PROGRAM KEYS >>calls.tsv
  count_calls.py table calls.tsv >calls.md

count: RELAY_LOG is the run's WINEDEBUG=+relay,+loaddll output, SERVER_LOG
the lines of a `wineserver -d1` trace written during the run. Registry calls
are the calls that the program's own image (EXE, found by its load line)
makes from the thread that loaded it into Reg* or ntdll's Nt*Key*, whatever
the library; calls that the platform makes inside them are not counted.
Server requests are those of every thread of every process that started
during the run (for `wine reg`, start.exe and reg.exe), whatever the
request; other processes of the prefix are left out. Writes are the
NtWriteFile calls of the program's thread, from whichever library.

table: per deleted key on the smaller tree, and per extra key between the
two sizes, where what every run pays once (process start, the target)
cancels out: the cost of a key itself. A tree counted at one size is also
counted at 0 keys, the target alone: per extra key is then its whole
count less that run's, over its keys.
"""
import collections
import csv
import json
import os
import re
import struct
import sys

LOAD = re.compile(r'^([0-9a-f]{4}):trace:loaddll:\w+ Loaded L"(.*)" at ([0-9A-Fa-f]+):')
CALL = re.compile(r'^([0-9a-f]{4}):Call ([A-Za-z0-9_]+)\.([A-Za-z0-9_]+)\(.* ret=([0-9a-f]+)$')
REQUEST = re.compile(r'^([0-9a-f]{4}): ([a-z_]+)\( (.*)$')
FIRST_THREAD = re.compile(r'^([0-9a-f]{4}): init_first_thread\(\) = 0 \{ pid=([0-9a-f]{4}), tid=([0-9a-f]{4})')
NEW_THREAD = re.compile(r'^([0-9a-f]{4}): new_thread\(\) = 0 \{ tid=([0-9a-f]{4})')
REGISTRY_CALL = re.compile(r'^(Reg[A-Za-z]+|Nt[A-Za-z]*Key[A-Za-z]*)$')


def image_size(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    # SizeOfImage sits at the same offset of the optional header in PE32 and PE32+.
    (size,) = struct.unpack_from("<I", data, pe + 24 + 56)
    return size


def unix_path(prefix, windows_path):
    drive, rest = windows_path.replace("\\\\", "\\").split(":", 1)
    return os.path.join(prefix, "dosdevices", drive.lower() + ":") + rest.replace("\\", "/")


def count_relay(path, prefix, exe):
    tid, low, high = None, 0, 0
    calls = writes = 0
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\r\n")
            m = LOAD.match(line)
            if m and tid is None and m.group(2).replace("\\\\", "\\").lower().endswith("\\" + exe.lower()):
                tid, low = m.group(1), int(m.group(3), 16)
                high = low + image_size(unix_path(prefix, m.group(2)))
                continue
            m = CALL.match(line)
            if not m or m.group(1) != tid:
                continue
            if m.group(3) == "NtWriteFile":
                writes += 1
            elif REGISTRY_CALL.match(m.group(3)) and low <= int(m.group(4), 16) < high:
                calls += 1
    if tid is None:
        sys.exit(f"{path}: no load line for {exe}")
    return calls, writes


def count_server(path):
    threads = set()
    requests = collections.Counter()
    pending_new_thread = set()
    with open(path, errors="replace") as f:
        for line in f:
            m = FIRST_THREAD.match(line)
            if m:
                threads.add(m.group(3))
                continue
            m = NEW_THREAD.match(line)
            if m and m.group(1) in pending_new_thread:
                pending_new_thread.discard(m.group(1))
                threads.add(m.group(2))
                continue
            m = REQUEST.match(line)
            if not m:
                continue
            if m.group(2) == "init_first_thread":
                # The request comes before the reply that names the thread.
                requests["init_first_thread"] += 1
            elif m.group(1) in threads:
                requests[m.group(2)] += 1
                if m.group(2) == "new_thread" and m.group(3).startswith("process=ffffffff,"):
                    pending_new_thread.add(m.group(1))
    if not threads:
        sys.exit(f"{path}: no process started in this part of the server's trace")
    return requests


def count(relay, server, prefix, exe, shape, program, keys):
    calls, writes = count_relay(relay, prefix, exe)
    requests = count_server(server)
    row = [shape, program, keys, calls, sum(requests.values()), writes, json.dumps(dict(requests), sort_keys=True)]
    print("\t".join(str(c) for c in row))


def table(tsv):
    runs = {}
    with open(tsv) as f:
        for r in csv.DictReader(f, delimiter="\t"):
            runs[(r["shape"], r["program"], int(r["keys"]))] = r
    print("| shape | program | registry calls per key | per extra key | server requests per key | per extra key "
          "| server requests per extra key, by request | writes per key (NtWriteFile) |")
    print("|---|---|---:|---:|---:|---:|---|---:|")
    compared = {}
    for shape, program in dict.fromkeys((s, p) for (s, p, _) in runs):
        sizes = sorted(k for (s, p, k) in runs if (s, p) == (shape, program))
        # Per key on the smallest tree that has keys below the target; per
        # extra key from the smallest tree, which may be the target alone.
        keyed = [k for k in sizes if k > 0] or sizes
        small, base, large = (runs[(shape, program, k)] for k in (keyed[0], sizes[0], sizes[-1]))
        n, extra = keyed[0] + 1, sizes[-1] - sizes[0]
        compared[shape] = (sizes[0], sizes[-1], keyed[0])

        def per_key(c):
            return f"{int(small[c]) / n:.2f}"

        def per_extra(c):
            return f"{(int(large[c]) - int(base[c])) / extra:.2f}" if extra else "–"

        by_request = "–"
        if extra:
            a, b = json.loads(base["by_request"]), json.loads(large["by_request"])
            diff = {k: (b.get(k, 0) - a.get(k, 0)) / extra for k in set(a) | set(b)}
            by_request = ", ".join(f"{k} {v:.2f}" for k, v in sorted(diff.items(), key=lambda i: -i[1]) if v >= 0.01)
        print(f"| {shape} | {program} | {per_key('registry_calls')} | {per_extra('registry_calls')} "
              f"| {per_key('server_requests')} | {per_extra('server_requests')} | {by_request} "
              f"| {int(small['writes']) / n:.3f} |")
    print()
    groups = collections.defaultdict(list)
    for shape, sizes in compared.items():
        groups[sizes].append(shape)
    notes = []
    for (low, high, keyed), shapes in groups.items():
        what = "the target alone" if low == 0 else f"the {low:,}-key tree"
        notes.append(f"{', '.join(shapes)}: per deleted key on the {keyed:,}-key tree (the keys below the target "
                     f"and the target), per extra key the difference between the {high:,}-key tree and {what}, "
                     f"over {high - low:,}")
    print("Per key and per extra key, by shape: " + "; ".join(notes) + ".")


if __name__ == "__main__":
    if sys.argv[1] == "count":
        count(*sys.argv[2:9])
    elif sys.argv[1] == "table":
        table(sys.argv[2])
    else:
        sys.exit(__doc__)
