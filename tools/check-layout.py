#!/usr/bin/env python3
"""Checks the layout rules of the tree, which the README states and the test command enforces:

- an area includes only headers of its own area or of areas below it (the order of the top-level CMakeLists.txt);
  the plug interfaces (platform/*.h) sit below core and use only the value types of core/misc;
- a backend header (platform/<backend>/...) is included only from platform/, app/, and the tests and benchmarks
  that drive a backend directly;
- the renderer's device internals (graphics/device/) are included only from graphics/;
- every C++ file matches .clang-format.

Prints one line per breach and exits 1 when there is any. Usage: check-layout.py [repository root]
"""

import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".c")
# What the plug interfaces may speak besides each other: plain value types that need no library.
PLUG_VALUE_TYPES = {"core/misc/Rect.h", "core/misc/Vector.h"}
# The parts of graphics/device/ that the renderer's own interface speaks.
PUBLIC_DEVICE_HEADERS = {"graphics/device/BlendModes.h", "graphics/device/PixelShader.h"}
# Outside the engine's areas: free to drive a backend or the device directly.
DRIVERS = ("tests", "bench", "tools")


def area_order(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"foreach\(area ([^)]*)\)", text)
    if not match:
        sys.exit("check-layout: no 'foreach(area ...)' line in CMakeLists.txt")
    return match.group(1).split()


def tracked_sources(root):
    out = subprocess.check_output(["git", "-C", root, "ls-files", "-co", "--exclude-standard"], text=True)
    return sorted(p for p in out.split() if p.endswith(SOURCE_ENDINGS) and os.path.isfile(os.path.join(root, p)))


def is_plug(path):
    parts = path.split("/")
    return len(parts) == 2 and parts[0] == "platform" and path.endswith(".h")


def layer(path, rank):
    """The rank of the layer a file belongs to, or None outside the areas."""
    if is_plug(path):
        return rank["core"] - 0.5
    top = path.split("/")[0]
    return rank.get(top)


def include_breaches(root, files, order):
    rank = {area: i for i, area in enumerate(order)}
    breaches = []
    for path in files:
        top = path.split("/")[0]
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            includes = INCLUDE.findall(f.read())
        own = layer(path, rank)
        for inc in includes:
            parts = inc.split("/")
            target = layer(inc, rank)
            where = f"{path}: includes \"{inc}\""
            if own is not None and target is not None and target > own:
                if not (is_plug(path) and inc in PLUG_VALUE_TYPES):
                    breaches.append(f"{where}, an area above it")
            elif is_plug(path) and target is not None and not is_plug(inc) and inc not in PLUG_VALUE_TYPES:
                breaches.append(f"{where}: plug interfaces use only each other and the value types of core/misc")
            if parts[0] == "platform" and len(parts) > 2 and top not in ("platform", "app") + DRIVERS:
                breaches.append(f"{where}, a backend header, outside platform/ and app/")
            internal = parts[:2] == ["graphics", "device"] and inc not in PUBLIC_DEVICE_HEADERS
            if internal and top not in ("graphics",) + DRIVERS:
                breaches.append(f"{where}, a device internal of the renderer, outside graphics/")
    return breaches


def format_breaches(root, files):
    cpp = [p for p in files if p.endswith(SOURCE_ENDINGS)]
    breaches = []
    chunks = [cpp[start:start + 100] for start in range(0, len(cpp), 100)]
    runs = [subprocess.Popen(["clang-format", "--dry-run", "--Werror", *chunk], cwd=root, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True) for chunk in chunks]
    for run in runs:
        for line in run.communicate()[1].splitlines():
            match = re.match(r"(.+?):(\d+):\d+: error:", line)
            if match:
                breaches.append(f"{match.group(1)}:{match.group(2)}: not formatted as .clang-format says")
    # One line per file is enough to act on.
    seen, unique = set(), []
    for b in breaches:
        name = b.split(":")[0]
        if name not in seen:
            seen.add(name)
            unique.append(b)
    return unique


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = tracked_sources(root)
    breaches = include_breaches(root, files, area_order(root)) + format_breaches(root, files)
    for b in breaches:
        print(b)
    if breaches:
        print(f"check-layout: {len(breaches)} breach(es) of the layout rules (README, 'Layout')")
        return 1
    print(f"check-layout: {len(files)} files follow the layout rules")
    return 0


if __name__ == "__main__":
    sys.exit(main())
