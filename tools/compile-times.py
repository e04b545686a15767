#!/usr/bin/env python3
"""Compiles the translation units of one folder exactly as the build does (without ccache), a few at a time as a
parallel build would, and prints each one's time, slowest first. Exits 1 when one takes longer than the limit.

usage: tools/compile-times.py [build dir] [folder, default bindings/] [limit in seconds, default 60]"""
import concurrent.futures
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


def compile_one(entry):
    args = shlex.split(entry["command"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    args[args.index("-o") + 1] = os.devnull
    start = time.monotonic()
    result = subprocess.run(args, cwd=entry["directory"], capture_output=True)
    return time.monotonic() - start, os.path.relpath(entry["file"], root), result.returncode


entries = [e for e in json.load(open(os.path.join(build, "compile_commands.json")))
           if os.path.relpath(e["file"], root).startswith(folder)]
# Half the processors at most: the test suite runs beside it.
workers = max(1, min(4, (os.cpu_count() or 2) // 2))
with concurrent.futures.ThreadPoolExecutor(workers) as pool:
    rows = list(pool.map(compile_one, entries))

for seconds, source, code in sorted(rows, reverse=True):
    print(f"{seconds:7.1f} s  {source}{'  (failed)' if code else ''}")
sys.exit(1 if any(s > limit or c for s, _, c in rows) else 0)
