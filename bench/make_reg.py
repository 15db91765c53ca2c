#!/usr/bin/env python3
"""Writes a .reg file (REGEDIT4) of the same trees that win/build_tree.cc
builds under HKCU\\Software\\TestDir, keys in pre-order, for `regedit /s`.
Usage: make_reg.py wide|bushy KEYS OUT.reg"""
import sys

ROOT = "HKEY_CURRENT_USER\\Software\\TestDir"
FAN_OUT = 10


def bushy(out, index, total, path):
    first = index * FAN_OUT + 1
    for child in range(first, min(first + FAN_OUT, total)):
        sub = f"{path}\\{child - first}"
        out.write(f"[{sub}]\n\n")
        bushy(out, child, total, sub)


def main(shape, keys, target):
    sys.setrecursionlimit(10000)
    with open(target, "w", newline="\r\n") as out:
        out.write("REGEDIT4\n\n")
        out.write(f"[{ROOT}]\n\n")
        if shape == "wide":
            for i in range(keys):
                out.write(f"[{ROOT}\\{i:07d}]\n\n")
        elif shape == "bushy":
            bushy(out, 0, keys + 1, ROOT)
        else:
            sys.exit(f"unknown shape {shape}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
