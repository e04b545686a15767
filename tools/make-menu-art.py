#!/usr/bin/env python3
"""Writes the pictures of the sample game's menu screen (PNG, RGBA) into samples/demo/gfx/: the backdrop behind
the player's menu (a garden at dusk, calm and dark where the menu stands), the band behind the game's title, and
the plain dark panel of the engine showcase.

A build tool, not part of the engine: its output is committed, so the game needs no generator to run.
Usage: tools/make-menu-art.py [output folder]
"""
import importlib
import math
import os
import sys

# The drawing helpers of the other scripts here; their kebab-case names are beyond an import statement.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
demo_images = importlib.import_module("make-demo-images")
png, mix = demo_images.png, demo_images.mix

WIDTH, HEIGHT = 1024, 576


def smooth(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def noise(x, y):
    """A repeatable value in 0..1 for an integer point: the same picture on every run."""
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def ridge(x, base, waves):
    return base + sum(a * math.sin(x * f + p) for a, f, p in waves)


FAR_HILLS = [(14, 0.006, 1.2), (6, 0.017, 0.3), (2, 0.05, 2.0)]
NEAR_HILLS = [(18, 0.004, 4.1), (7, 0.013, 1.7), (2.5, 0.041, 0.9)]
HEDGE = [(6, 0.011, 0.5), (3, 0.037, 2.2), (1.5, 0.09, 1.1)]
# Round crowns of the trees on either side (centre x, centre y, radius), and their trunks (x, top, half width).
CROWNS = [(90, 300, 70), (150, 250, 60), (40, 230, 55), (200, 320, 45),
          (940, 290, 75), (880, 240, 55), (1000, 210, 60), (830, 330, 40)]
TRUNKS = [(120, 320, 9), (950, 320, 10)]
# Fireflies in the foreground: warm soft points.
FIREFLIES = [(250, 505, 3.0), (310, 470, 2.2), (700, 495, 2.6), (770, 460, 2.0), (160, 455, 2.4), (880, 520, 3.0),
             (560, 540, 2.0), (420, 525, 2.3)]
MOON = (812, 104, 30)


def backdrop(x, y):
    # The sky: deep blue above, a faint warm glow over the horizon.
    sky = mix((14, 20, 46), (58, 52, 86), smooth(0, 330, y))
    sky = mix(sky, (150, 104, 108), smooth(250, 420, y) * 0.8)
    # Sparse, dim stars, fewer towards the horizon.
    if y < 300 and noise(x, y) > 0.9985 - y / 300 * 0.0008:
        sky = mix(sky, (220, 225, 255), 0.35 + 0.4 * noise(y, x))
    # The moon and its halo.
    mx, my, mr = MOON
    d = math.hypot(x - mx, y - my)
    sky = mix(sky, (120, 120, 150), 0.35 * math.exp(-max(0.0, d - mr) / 60))
    sky = mix(sky, (236, 230, 206), 1 - smooth(mr - 1, mr + 1, d))
    colour = sky
    # Layers from far to near, each softened over a pixel so their edges do not stair-step.
    far = ridge(x, 392, FAR_HILLS)
    colour = mix(colour, mix((66, 60, 96), (50, 46, 78), smooth(far, far + 120, y)), smooth(far - 0.7, far + 0.7, y))
    near = ridge(x, 436, NEAR_HILLS)
    colour = mix(colour, mix((34, 44, 58), (24, 32, 42), smooth(near, near + 100, y)), smooth(near - 0.7, near + 0.7, y))
    for cx, cy, r in CROWNS:
        wobble = r + 4 * math.sin(math.atan2(y - cy, x - cx) * 7 + cx)
        colour = mix(colour, (16, 24, 30), 1 - smooth(wobble - 0.8, wobble + 0.8, math.hypot(x - cx, y - cy)))
    for tx, top, half in TRUNKS:
        if y > top:
            colour = mix(colour, (16, 22, 26), 1 - smooth(half - 0.8, half + 0.8, abs(x - tx)))
    hedge = ridge(x, 488, HEDGE)
    colour = mix(colour, mix((22, 36, 32), (12, 20, 18), smooth(hedge, HEIGHT, y)), smooth(hedge - 0.7, hedge + 0.7, y))
    for fx, fy, r in FIREFLIES:
        glow = math.exp(-math.hypot(x - fx, y - fy) / r)
        colour = mix(colour, (255, 224, 130), min(1.0, glow * 1.4))
    # A soft vignette keeps the eye in the middle, where the menu stands.
    u, v = (x - WIDTH / 2) / (WIDTH / 2), (y - HEIGHT / 2) / (HEIGHT / 2)
    colour = mix(colour, (0, 0, 0), 0.35 * smooth(0.6, 1.5, math.hypot(u, v)))
    return colour + (255,)


def title_band(x, y, width=512, height=64):
    # Dark and translucent, with thin gold lines near its top and bottom; both ends fade out, so the band can be
    # stretched to any title's width.
    ends = smooth(0, 72, x) * smooth(0, 72, width - 1 - x)
    line = 1 - smooth(0.5, 1.5, min(abs(y - 5), abs(y - (height - 6))))
    inside = 5 < y < height - 6
    if line > 0:
        colour, alpha = mix((40, 30, 20), (230, 190, 110), line), 0.9 * line
    elif inside:
        colour, alpha = (18, 20, 36), 0.72
    else:
        colour, alpha = (0, 0, 0), 0.0
    return colour + (int(round(255 * alpha * ends)),)


def showcase_panel(x, y):
    # The showcase's own plain ground: a dark slate with a faint grain, tiled over the whole screen.
    return mix((24, 26, 34), (30, 32, 42), noise(x, y) * 0.6) + (255,)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples", "demo", "gfx")
    pictures = {
        "menu_backdrop.png": (WIDTH, HEIGHT, backdrop),
        "menu_title_band.png": (512, 64, title_band),
        "showcase_panel.png": (32, 32, showcase_panel),
    }
    for name, (width, height, pixel) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(width, height, pixel))
        print("wrote", name)


if __name__ == "__main__":
    main()
