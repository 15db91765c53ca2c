#!/usr/bin/env python3
"""Checks the relative links of every tracked Markdown file.

Each link or image whose target is not a URL must name a file or directory
that exists, relative to the file it is in, and its #anchor, if any, a
heading of the Markdown file it names, as GitHub makes anchors from
headings. Code blocks and code spans are left out. Prints each broken link
with its file and line, and fails if there is one.

Usage: check_links.py   (from anywhere in the checkout)
"""
import os
import re
import subprocess
import sys

root = subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True,
                      capture_output=True, text=True).stdout.strip()
os.chdir(root)
files = subprocess.run(["git", "ls-files", "*.md"], check=True,
                       capture_output=True, text=True).stdout.split()

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")


def prose(path):
    """The file's lines outside code blocks, code spans blanked."""
    inside = False
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        if line.lstrip().startswith("```"):
            inside = not inside
            continue
        if not inside:
            yield number, re.sub(r"`+[^`]*`+", "", line)


def anchors(path):
    """The anchors GitHub gives the headings of a Markdown file."""
    seen, result = {}, set()
    for _, line in prose(path):
        heading = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not heading:
            continue
        text = re.sub(r"[*_]|\[([^\]]*)\]\([^)]*\)", r"\1", heading.group(1))
        slug = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def code_headings(path):
    """Headings whose text holds a code span, whose words count too."""
    result = set()
    for line in open(path, encoding="utf-8"):
        heading = re.match(r"#{1,6}\s+(.*?)\s*$", line)
        if heading and "`" in heading.group(1):
            text = heading.group(1).replace("`", "").lower()
            result.add(re.sub(r"[^\w\- ]", "", text).replace(" ", "-"))
    return result


broken = []
for path in files:
    for number, line in prose(path):
        for target in LINK.findall(line):
            if re.match(r"[a-z][a-z0-9+.-]*:", target):
                continue
            name, _, anchor = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
            if not os.path.exists(where):
                broken.append(f"{path}:{number}: {target}: no such file")
            elif anchor and where.endswith(".md") and \
                    anchor not in anchors(where) | code_headings(where):
                broken.append(f"{path}:{number}: {target}: no such heading in {where}")
for problem in broken:
    print(problem)
sys.exit(1 if broken else 0)
