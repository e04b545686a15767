#!/usr/bin/env python3
"""Prints how long each translation unit of one folder took to compile, slowest first, and exits 1 when one took longer
than the limit: a measure of the build on the machine at hand, run by hand beside the build times it goes with (no
test: a loaded or slower machine, or a compiler cache, changes every figure). The times are those of the last build
of the build folder (ninja's own log), so nothing is compiled twice: a unit of a unity build (several sources in one)
within the limit holds every source in it within the limit too. A unit the log does not know, or one over the limit,
is compiled again source by source exactly as the build does (without ccache), a few at a time as a parallel build
would; so is every unit with --compile. Then prints the ten slowest units of the whole tree in the last build (a
build served from the compiler cache shows the cache's times).

usage: tools/compile-times.py [build dir] [folder, default bindings/] [limit in seconds, default 60] [--compile]"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

recompile = "--compile" in sys.argv[1:]
args = [a for a in sys.argv[1:] if a != "--compile"]
build = os.path.abspath(args[0] if len(args) > 0 else "build")
folder = args[1] if len(args) > 1 else "bindings/"
limit = float(args[2]) if len(args) > 2 else 60.0
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Names are shown relative to the sources the build folder was made from.
with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
    root = next((line.split("=", 1)[1].strip() for line in cache if line.startswith("CMAKE_HOME_DIRECTORY:")), root)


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


def output_of(entry):
    args = shlex.split(entry["command"])
    return os.path.normpath(os.path.join(entry["directory"], args[args.index("-o") + 1]))


def log_times():
    """Seconds of each output of the last build, from .ninja_log (its last line for each output wins)."""
    log = os.path.join(build, ".ninja_log")
    seconds = {}
    if os.path.exists(log):
        with open(log, encoding="utf-8") as lines:
            for line in lines:
                fields = line.rstrip("\n").split("\t")
                if not line.startswith("#") and len(fields) >= 4:
                    seconds[os.path.normpath(os.path.join(build, fields[3]))] = (int(fields[1]) - int(fields[0])) / 1000
    return seconds


def unit_name(entry):
    sources = unity_sources(entry["file"])
    if not sources:
        return relative(entry["file"])
    return f"{relative(os.path.dirname(sources[0]))}/ ({len(sources)} sources: " + \
        ", ".join(os.path.basename(s) for s in sources) + ")"


def in_folder(entry):
    sources = unity_sources(entry["file"]) or [entry["file"]]
    return any(relative(s).startswith(folder) for s in sources)


entries = json.load(open(os.path.join(build, "compile_commands.json")))
seconds = log_times()
rows, again = [], []
for entry in filter(in_folder, entries):
    took = seconds.get(output_of(entry))
    if recompile or took is None or took > limit:
        again.append(entry)
    else:
        rows.append((took, unit_name(entry), 0))
jobs = [job for job in per_source(again) if relative(job[0]).startswith(folder)]
# Half the processors this process may use at most: a build or tests may run beside it.
workers = max(1, min(4, len(os.sched_getaffinity(0)) // 2))
with concurrent.futures.ThreadPoolExecutor(workers) as pool:
    rows += list(pool.map(compile_one, jobs))

for took, source, code in sorted(rows, reverse=True):
    print(f"{took:7.1f} s  {source}{'  (failed)' if code else ''}")

slowest = sorted(((took, unit_name(e)) for e in entries if (took := seconds.get(output_of(e))) is not None),
                 reverse=True)[:10]
if slowest:
    print("\nThe ten slowest units of the whole tree in the last build of this folder:")
    for took, name in slowest:
        print(f"{took:7.1f} s  {name}")
sys.exit(1 if any(s > limit or c for s, _, c in rows) else 0)
