#!/usr/bin/env python3
"""Writes the pictures of the sample game's garden level (PNG, RGBA) into samples/demo/gfx/: the objects hidden
in the garden beside the four of tools/make_demo_quest_art.py, the locked box in both states, the door, the
close-up behind it, the hint marker and the side panel.

A build tool, not part of the engine: its output is committed, so the game needs no generator to run.
Usage: tools/make_garden_art.py [output folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_images import png, mix  # noqa: E402
from make_demo_quest_art import shape  # noqa: E402


def apple(u, v):
    body = 0.8 - math.hypot(u * 1.1, v - 0.1)
    stalk = min(0.08 - abs(u - 0.05), -0.55 - v + 0.3, v + 0.95)
    return max(body, stalk * 3)


def bell(u, v):
    body = min(0.35 + (v + 0.6) * 0.35 - abs(u), v + 0.7, 0.55 - v)
    clapper = 0.18 - math.hypot(u, v - 0.7)
    return max(body, clapper * 2)


def book(u, v):
    return min(0.7 - abs(u), 0.85 - abs(v)) * (1 if abs(u) > 0.08 else 0.05)


def shell(u, v):
    # A scallop: a fan opening upwards from its hinge at the bottom, with dark ribs.
    r = math.hypot(u, v - 0.8)
    a = math.atan2(u, 0.8 - v)
    fan = min(1.5 - r, 1.1 - abs(a))
    ribs = 1 if math.cos(a * 14) > -0.7 else 0.05
    return fan * ribs


def leaf(u, v):
    return 0.6 - abs(u - 0.2 * v * v) * 1.4 - abs(v) * 0.6


def gem(u, v):
    return min(0.8 - abs(u) - abs(v) * 0.7, v + 0.6)


def candle(u, v):
    body = min(0.28 - abs(u), v + 0.2, 0.95 - v)
    flame = 0.22 - math.hypot(u * 1.4, (v + 0.55) * 0.8)
    return max(body, flame * 3)


def picture(width, height, fill):
    return (width, height, fill)


def box(open_lid):
    def pixel(x, y):
        # A wooden chest 64 x 48: the lid takes the top third; open, it stands back and shows a dark inside.
        if open_lid and y < 18:
            return (40, 25, 15, 255) if 6 < x < 58 and y > 8 else (0, 0, 0, 0)
        edge = x < 3 or x > 60 or y < 3 or y > 44 or y in (17, 18)
        if edge:
            return (70, 40, 20, 255)
        if not open_lid and 28 <= x <= 35 and 14 <= y <= 24:
            return (220, 190, 60, 255)  # the lock
        grain = 12 if (x // 6 + y // 9) % 2 else 0
        return (140 + grain, 90 + grain, 45, 255)
    return pixel


def door(x, y):
    # A green garden door 60 x 110 with a round top and a brass knob.
    if y < 30 and math.hypot(x - 30, 30 - y) > 30:
        return (0, 0, 0, 0)
    if math.hypot(x - 48, y - 62) < 4:
        return (230, 200, 80, 255)
    plank = 20 if (x // 12) % 2 else 0
    rim = x < 3 or x > 56 or y > 106
    return (30, 60, 35, 255) if rim else (50 + plank, 110 + plank, 60, 255)


def closeup(x, y):
    # The shed behind the door: shelves on dark boards, framed, 400 x 260.
    if x < 6 or y < 6 or x >= 394 or y >= 254:
        return (230, 220, 190, 255)
    if y % 80 in range(70, 80):
        return (120, 80, 40, 255)
    boards = 10 if (x // 40) % 2 else 0
    return (60 + boards, 45 + boards, 35, 255)


def close_mark(x, y):
    # A round red button with a white cross, 32 x 32.
    d = math.hypot(x - 15.5, y - 15.5)
    if d > 15:
        return (0, 0, 0, 0)
    if abs(abs(x - 15.5) - abs(y - 15.5)) < 2.5 and d < 10:
        return (255, 255, 255, 255)
    return (200, 40, 40, 255)


def hint(x, y):
    # A soft glowing ring, 96 x 96, drawn over the object the hint points at.
    d = abs(math.hypot(x - 47.5, y - 47.5) - 38)
    a = max(0.0, 1 - d / 8)
    return (255, 240, 120, int(220 * a))


def panel(x, y):
    # The side panel of the found list: a dark parchment 16 x 16 tile with a light rim (tiled by the window).
    if x == 0 or y == 0 or x == 15 or y == 15:
        return (180, 160, 110, 255)
    return mix((60, 50, 35), (75, 62, 44), ((x * 7 + y * 3) % 16) / 16.0) + (255,)


def closeup_over_garden(x, y):
    # The close-up in the middle of a shade over the whole scene: the garden behind it dims.
    if 120 <= x < 520 and 70 <= y < 330:
        return closeup(x - 120, y - 70)
    return (10, 12, 20, 150)


def tile(index):
    # The picture of the mini-game: a sunflower on a sky, cut into nine numbered tiles (96 x 96 each).
    def pixel(x, y):
        gx, gy = x + (index % 3) * 96, y + (index // 3) * 96
        d = math.hypot(gx - 144, gy - 130)
        if d < 34:
            colour = (120, 70, 20)
        elif d < 80 and math.cos(math.atan2(gy - 130, gx - 144) * 12) > -0.3:
            colour = (250, 200, 40)
        elif gy > 220:
            colour = (70, 150, 60)
        else:
            colour = mix((120, 170, 230), (210, 230, 250), gy / 288.0)
        if x < 2 or y < 2 or x > 93 or y > 93:
            colour = (40, 40, 40)
        return colour + (255,)
    return pixel


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples", "demo", "gfx")
    os.makedirs(out, exist_ok=True)
    pictures = {
        "garden_apple.png": (48, 48, shape(apple, (200, 40, 40), (110, 20, 20))),
        "garden_bell.png": (48, 48, shape(bell, (230, 190, 70), (130, 100, 30))),
        "garden_book.png": (48, 48, shape(book, (70, 90, 170), (30, 40, 90))),
        "garden_shell.png": (48, 48, shape(shell, (245, 210, 190), (170, 120, 100))),
        "garden_leaf.png": (48, 48, shape(leaf, (230, 140, 30), (140, 70, 10))),
        "garden_gem.png": (48, 48, shape(gem, (80, 220, 230), (20, 110, 130))),
        "garden_candle.png": (48, 48, shape(candle, (245, 240, 220), (200, 120, 30))),
        "garden_box_closed.png": (64, 48, box(False)),
        "garden_box_open.png": (64, 48, box(True)),
        "garden_door.png": (60, 110, door),
        "garden_closeup.png": (640, 400, closeup_over_garden),
        "garden_close.png": (32, 32, close_mark),
        "garden_hint.png": (96, 96, hint),
        "garden_panel.png": (16, 16, panel),
    }
    for i in range(9):
        pictures["puzzle_tile%d.png" % i] = (96, 96, tile(i))
    for name, (w, h, pixel) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main()
