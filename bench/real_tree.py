#!/usr/bin/env python3
"""The real tree of wine_bench.sh: a fresh prefix's HKLM\\Software, as
`reg export` wrote it, moved under the benchmark's target for `regedit /s`.

  real_tree.py prepare TARGET EXPORT HIVE OUT.reg OUT.md [KEYS]

TARGET is the target's path below HKCU, as `build_tree.exe target` prints
it (its one home is bench/target.h). EXPORT is the export (UTF-16, as Wine
writes it), HIVE the prefix's system.reg, for the link keys the export
followed. Writes OUT.reg, every key
name rewritten and nothing else touched, cut to the target and the first KEYS
keys below it when KEYS is given (the export lists every key after its
parent, so any cut keeps whole paths), and OUT.md, what the tree holds.
Prints "KEYS WITH_SUBKEYS LEAVES": the keys below the target, and how many of
all the keys to delete (the target with them) have subkeys and how many have
none.
"""
import collections
import re
import sys

SOURCE_ROOT = "HKEY_LOCAL_MACHINE\\Software"
VALUE = re.compile(r'^(?:@|"(?:[^"\\]|\\.)*")=(.*)$')
TYPES = [
    ('"', "REG_SZ"), ("dword:", "REG_DWORD"), ("hex:", "REG_BINARY"), ("hex(0):", "REG_NONE"),
    ("hex(1):", "REG_SZ (as hex)"), ("hex(2):", "REG_EXPAND_SZ"), ("hex(4):", "REG_DWORD (as hex)"),
    ("hex(7):", "REG_MULTI_SZ"), ("hex(b):", "REG_QWORD"),
]


def sections(text):
    """The export's header and its sections, each a list of lines."""
    header, blocks = [], []
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            blocks.append([line])
        elif blocks:
            blocks[-1].append(line)
        else:
            header.append(line)
    return header, blocks


def value_type(data):
    for prefix, name in TYPES:
        if data.startswith(prefix):
            return name
    m = re.match(r"hex\(([0-9a-f]+)\):", data)
    return f"type {int(m.group(1), 16)}" if m else "unknown"


def hive_links(path):
    """Link keys below Software in a saved hive: sections marked #link."""
    links, current = [], None
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("["):
                current = line.split("]")[0][1:]
            elif line.startswith("#link") and current and current.startswith("Software\\\\"):
                links.append(current.replace("\\\\", "\\"))
    return links


def prepare(target, export, hive, out_reg, out_md, keys=None):
    target_root = f"HKEY_CURRENT_USER\\{target}"
    with open(export, "rb") as f:
        text = f.read().decode("utf-16")
    if not text.endswith("\r\n"):
        sys.exit(f"{export}: does not end with a line break")
    header, blocks = sections(text)
    if not blocks or blocks[0][0] != f"[{SOURCE_ROOT}]":
        sys.exit(f"{export}: does not start with [{SOURCE_ROOT}]")
    if keys is not None:
        blocks = blocks[: int(keys) + 1]
    names = []
    for block in blocks:
        name = block[0][1:-1]
        if name.lower() != SOURCE_ROOT.lower() and not name.lower().startswith(SOURCE_ROOT.lower() + "\\"):
            sys.exit(f"{export}: key outside {SOURCE_ROOT}: {name}")
        names.append(name[len(SOURCE_ROOT):])
        block[0] = f"[{target_root}{names[-1]}]"
    lines = header + [line for block in blocks for line in block]
    # As Wine ends an export: one empty line after the last section.
    while lines and lines[-1] == "":
        lines.pop()
    with open(out_reg, "wb") as f:
        f.write("\r\n".join(lines + ["", ""]).encode("utf-16"))

    # Key names are compared as the registry compares them, without case.
    parents = {n.rsplit("\\", 1)[0].lower() for n in names[1:]}
    with_subkeys = sum(1 for n in names if n.lower() in parents)
    seen = {""}
    for n in names[1:]:
        if n.rsplit("\\", 1)[0].lower() not in seen:
            sys.exit(f"{export}: {n} comes before its parent")
        seen.add(n.lower())
    types = collections.Counter()
    for block in blocks:
        for line in block[1:]:
            m = VALUE.match(line)
            if m:
                types[value_type(m.group(1))] += 1
    depth = collections.Counter(n.count("\\") for n in names[1:])
    # regdel's own paths start with the target's path below HKCU.
    longest = max(len(target + n) for n in names)
    children = collections.Counter(n.rsplit("\\", 1)[0].lower() for n in names[1:])
    links = hive_links(hive)
    below = len(names) - 1

    with open(out_md, "w") as f:
        cut = " (cut to the first keys)" if keys else ""
        f.write(f"A fresh prefix's `HKLM\\Software`, exported by `reg export` right after `wineboot -i`, "
                f"imported under `HKCU\\{target}` by `regedit /s`{cut}.\n\n")
        f.write("| what | count |\n|---|---:|\n")
        f.write(f"| keys below the target | {below:,} |\n")
        f.write(f"| keys deleted (the target too) | {len(names):,} |\n")
        f.write(f"| with subkeys | {with_subkeys:,} ({with_subkeys / len(names):.1%}) |\n")
        f.write(f"| without | {len(names) - with_subkeys:,} |\n")
        f.write(f"| most subkeys of one key | {max(children.values()) if children else 0:,} |\n")
        f.write(f"| deepest level below the target | {max(depth) if depth else 0} |\n")
        f.write(f"| longest path regdel builds (characters) | {longest} |\n")
        f.write(f"| values | {sum(types.values()):,} |\n")
        for name, count in types.most_common():
            f.write(f"| values of {name} | {count:,} |\n")
        f.write(f"| link keys below Software in the hive | {len(links)} |\n")
        f.write("\nKeys per level below the target: "
                + ", ".join(f"{level}: {count:,}" for level, count in sorted(depth.items())) + ".\n")
        if links:
            f.write("\n`reg export` follows a link: each of the hive's link keys is exported as a plain key "
                    "holding what its target holds, so the imported tree has no link in it.\n")
    print(below, with_subkeys, len(names) - with_subkeys)


if __name__ == "__main__":
    if len(sys.argv) in (7, 8) and sys.argv[1] == "prepare":
        prepare(*sys.argv[2:])
    else:
        sys.exit(__doc__)
