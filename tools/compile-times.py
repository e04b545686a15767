#!/usr/bin/env python3
"""Compiles the translation units of one folder exactly as the build does (without ccache), a few at a time as a
parallel build would, and prints each one's time, slowest first. Exits 1 when one takes longer than the limit.
Then prints the ten slowest units of the whole tree as the last build of that build folder compiled them (from
ninja's own log, so nothing is compiled again; a build served from the compiler cache shows the cache's times).

A unit of a unity build (several sources in one) is checked source by source, with the unity unit's command.

usage: tools/compile-times.py [build dir] [folder, default bindings/] [limit in seconds, default 60]"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
folder = sys.argv[2] if len(sys.argv) > 2 else "bindings/"
limit = float(sys.argv[3]) if len(sys.argv) > 3 else 60.0
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def relative(path):
    return os.path.relpath(path, root)


def unity_sources(path):
    """The sources a unity unit includes, or None when it is an ordinary source."""
    if not re.search(r"/Unity/unity_[^/]*\.(cxx|c)$", path):
        return None
    with open(path, encoding="utf-8") as unit:
        return re.findall(r'^#include "([^"]+)"', unit.read(), re.MULTILINE)


def per_source(entries):
    """Yields (source, argument list, directory) for every source, unity units taken apart."""
    for entry in entries:
        args = shlex.split(entry["command"])
        if os.path.basename(args[0]) == "ccache":
            args = args[1:]
        args[args.index("-o") + 1] = os.devnull
        sources = unity_sources(entry["file"])
        if sources is None:
            yield entry["file"], args, entry["directory"]
            continue
        at = args.index(entry["file"]) if entry["file"] in args else len(args) - 1
        for source in sources:
            yield source, args[:at] + [source] + args[at + 1:], entry["directory"]


def compile_one(job):
    source, args, directory = job
    start = time.monotonic()
    result = subprocess.run(args, cwd=directory, capture_output=True)
    return time.monotonic() - start, relative(source), result.returncode


def slowest_in_log(entries, count=10):
    """The longest compile steps of the last build, from .ninja_log (its last line for each output wins)."""
    log = os.path.join(build, ".ninja_log")
    if not os.path.exists(log):
        return []
    source_of = {}
    for entry in entries:
        args = shlex.split(entry["command"])
        output = os.path.normpath(os.path.join(entry["directory"], args[args.index("-o") + 1]))
        source_of[output] = entry["file"]
    seconds = {}
    with open(log, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(fields) < 4:
                continue
            output = os.path.normpath(os.path.join(build, fields[3]))
            if output in source_of:
                seconds[output] = (int(fields[1]) - int(fields[0])) / 1000.0
    rows = []
    for output, took in seconds.items():
        source = source_of[output]
        sources = unity_sources(source)
        name = relative(source)
        if sources:
            name = f"{relative(os.path.dirname(sources[0]))}/ ({len(sources)} sources: " + \
                   ", ".join(os.path.basename(s) for s in sources) + ")"
        rows.append((took, name))
    return sorted(rows, reverse=True)[:count]


entries = json.load(open(os.path.join(build, "compile_commands.json")))
jobs = [job for job in per_source(entries) if relative(job[0]).startswith(folder)]
# Half the processors at most: the test suite runs beside it.
workers = max(1, min(4, (os.cpu_count() or 2) // 2))
with concurrent.futures.ThreadPoolExecutor(workers) as pool:
    rows = list(pool.map(compile_one, jobs))

for seconds, source, code in sorted(rows, reverse=True):
    print(f"{seconds:7.1f} s  {source}{'  (failed)' if code else ''}")

slowest = slowest_in_log(entries)
if slowest:
    print("\nThe ten slowest units of the whole tree in the last build of this folder:")
    for seconds, name in slowest:
        print(f"{seconds:7.1f} s  {name}")
sys.exit(1 if any(s > limit or c for s, _, c in rows) else 0)
