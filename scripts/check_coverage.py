#!/usr/bin/env python3
"""Checks the coverage report against CONTRIBUTING.md.

CONTRIBUTING.md states what the coverage is: every line and function of the
walk and the copy run, and every branch taken but the guards its Coverage
paragraph lists, each as "- `condition` in `Function`". Fails, naming each
place, where the run and the list part.

Usage: check_coverage.py COVERAGE.json CONTRIBUTING.md
"""
import json
import re
import sys

report, doc = sys.argv[1:3]
text = open(doc).read()
section = text[text.index("**Coverage.**"):]
section = section[:section.find("\n## ")]
listed = set(re.findall(r"^- `([^`]+)` in `(\w+)`", section, re.M))
left, bad = set(listed), []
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
                           "and CONTRIBUTING.md's Coverage does not list it")
bad += [f"CONTRIBUTING.md's Coverage lists `{c}` in `{fn}`, but no branch of it is left untaken"
        for c, fn in sorted(left)]
for b in bad:
    print(f"coverage: {b}", file=sys.stderr)
sys.exit(1 if bad else 0)
