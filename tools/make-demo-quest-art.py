#!/usr/bin/env python3
"""Writes four of the objects hidden in the sample game's garden (PNG, RGBA) into samples/demo/gfx/; the garden
itself and the rest come from tools/make-garden-art.py.

A build tool, not part of the engine: its output is committed, so the demo needs no generator to run.
Usage: tools/make-demo-quest-art.py [output folder]
"""
import importlib
import math
import os
import sys

# The drawing helpers of the other scripts here; their kebab-case names are beyond an import statement.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
demo_images = importlib.import_module("make-demo-images")
png, mix = demo_images.png, demo_images.mix


def shape(inside, colour, edge):
    """A picture with alpha: inside(u, v) in -1..1 decides the opaque texels, dark at the rim."""
    def pixel(x, y, size=48):
        u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
        d = inside(u, v)
        if d <= 0:
            return (0, 0, 0, 0)
        return (edge if d < 0.12 else colour) + (255,)
    return pixel


def key(u, v):
    ring = 0.45 - abs(math.hypot(u + 0.45, v) - 0.35)
    shaft = min(0.12 - abs(v), 0.9 - u, u + 0.1)
    tooth = min(0.3 - abs(u - 0.6), v - 0.0, 0.35 - v)
    return max(ring * 2, shaft * 3, tooth * 3)


def coin(u, v):
    return 0.85 - math.hypot(u, v)


def cup(u, v):
    body = min(0.6 - abs(u), v + 0.5, 0.7 - v)
    handle = 0.15 - abs(math.hypot(u - 0.65, v) - 0.25)
    return max(body, handle * 2)


def feather(u, v):
    return 0.25 - abs(u - 0.25 * math.sin(v * 2)) * (1.2 - abs(v)) - max(0, abs(v) - 0.9)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples", "demo", "gfx")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "quest_key.png": (48, 48, shape(key, (220, 180, 40), (120, 90, 10))),
        "quest_coin.png": (48, 48, shape(coin, (240, 200, 60), (150, 110, 20))),
        "quest_cup.png": (48, 48, shape(cup, (230, 230, 240), (90, 90, 120))),
        "quest_feather.png": (48, 48, shape(feather, (250, 250, 250), (140, 140, 160))),
    }
    for name, (w, h, pixel) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main()
