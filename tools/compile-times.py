#!/usr/bin/env python3
"""Compiles the translation units of one folder one at a time, exactly as the build does (without
ccache), and prints each one's time, slowest first. Exits 1 when one takes longer than the limit.

usage: tools/compile-times.py [build dir] [folder, default bindings/] [limit in seconds, default 60]"""
import json
import os
import shlex
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
folder = sys.argv[2] if len(sys.argv) > 2 else "bindings/"
limit = float(sys.argv[3]) if len(sys.argv) > 3 else 60.0
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

rows = []
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    source = os.path.relpath(entry["file"], root)
    if not source.startswith(folder):
        continue
    args = shlex.split(entry["command"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    args[args.index("-o") + 1] = os.devnull
    start = time.monotonic()
    result = subprocess.run(args, cwd=entry["directory"], capture_output=True)
    rows.append((time.monotonic() - start, source, result.returncode))

for seconds, source, code in sorted(rows, reverse=True):
    print(f"{seconds:7.1f} s  {source}{'  (failed)' if code else ''}")
sys.exit(1 if any(s > limit or c for s, _, c in rows) else 0)
