#!/usr/bin/env python3
"""Checks the coverage report against the list of untaken guards.

Every line and function of the walk and the copy must run, and every branch
be taken but the guards that scripts/untaken_guards.txt lists, one a line as
"`condition` in Function: reason" (the file says why each cannot be taken).
Fails, naming each place, where the run and the list part, and on any line
of the list that is not in that form or that repeats another.

Usage: check_coverage.py COVERAGE.json UNTAKEN_GUARDS.txt
"""
import json
import re
import sys

report, guards = sys.argv[1:3]
listed, bad = set(), []
for number, entry in enumerate(open(guards).read().splitlines(), 1):
    if not entry.strip() or entry.startswith("#"):
        continue
    guard = re.fullmatch(r"`([^`]+)` in ([A-Za-z_]\w*): (\S.*)", entry)
    if not guard:
        bad.append(f"{guards}:{number}: not \"`condition` in Function: reason\": {entry}")
    elif guard.group(1, 2) in listed:
        bad.append(f"{guards}:{number}: `{guard.group(1)}` in {guard.group(2)} is listed twice")
    else:
        listed.add(guard.group(1, 2))
left = set(listed)
for f in json.load(open(report))["files"]:
    source = open(f["file"]).read().splitlines()
    # A function by its own name: "(anonymous namespace)::IsUsableName(...)" is IsUsableName.
    names = [(fn["lineno"], re.sub(r"\(.*", "", fn["name"].replace("(anonymous namespace)::", "")))
             for fn in f["functions"]]
    starts = sorted((start, name.split("::")[-1]) for start, name in names)
    bad += [f"{f['file']}: {fn['name']} never ran" for fn in f["functions"] if fn["execution_count"] == 0]
    for line in f["lines"]:
        if line["gcovr/noncode"] or line["gcovr/excluded"]:
            continue
        where = f"{f['file']}:{line['line_number']}"
        if line["count"] == 0:
            bad.append(f"{where} never ran")
        if any(b["count"] == 0 for b in line["branches"] if not b["throw"]):
            code = source[line["line_number"] - 1].strip()
            function = ([name for start, name in starts if start <= line["line_number"]] or ["?"])[-1]
            hits = {(cond, fn) for cond, fn in listed if cond in code and fn == function}
            left -= hits
            if not hits:
                bad.append(f"{where} (in {function}): a branch of `{code}` is never taken, "
                           f"and {guards} does not list it")
bad += [f"{guards} lists `{c}` in {fn}, but no branch of it is left untaken" for c, fn in sorted(left)]
for b in bad:
    print(f"coverage: {b}", file=sys.stderr)
sys.exit(1 if bad else 0)
