#!/usr/bin/env python3
"""Fails when a folder of the game includes a folder above it, or a sibling that includes it
back. Order, lowest first: engine, state, (analysis, audio), store, (round, menu), scene,
platform, (app, tools); effects and diagnostics sit just above state, beside analysis."""
import pathlib
import re
import sys

LEVEL = {"engine": 0, "state": 1, "effects": 2, "diagnostics": 2, "analysis": 2, "audio": 2,
         "store": 3, "round": 4, "menu": 4, "scene": 5, "platform": 6, "app": 7, "tools": 7}
root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
edges = {}
bad = []
for folder, level in LEVEL.items():
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for target in re.findall(r'#include "([a-z_]+)/', path.read_text(errors="replace")):
            if target == folder or target not in LEVEL:
                continue
            edges.setdefault((folder, target), []).append(str(path.relative_to(root)))
            if LEVEL[target] > level:
                bad.append(f"{path.relative_to(root)} includes {target}/, which sits above it")
for (a, b), files in edges.items():
    if a < b and (b, a) in edges:
        bad.append(f"{a}/ and {b}/ include each other: {files[0]} and {edges[(b, a)][0]}")
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
