#!/usr/bin/env python3
"""Writes the sample game's small widget images (PNG, RGBA) into samples/demo/gfx/.

A build tool, not part of the engine: its output is committed, so the demo needs no generator to run.
Usage: tools/make-demo-images.py [output folder]
"""
import os
import struct
import sys
import zlib


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); returns the bytes of an 8-bit RGBA PNG."""
    rows = b"".join(
        b"\0" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def banner(x, y):
    # A horizontal gradient band with a lighter frame.
    if x < 3 or y < 3 or x >= 253 or y >= 45:
        return (230, 230, 240, 255)
    return mix((40, 70, 160), (150, 60, 170), x / 255.0) + (255,)


def tile(colour):
    def pixel(x, y):
        edge = x < 2 or y < 2 or x >= 62 or y >= 62
        checker = ((x // 8) + (y // 8)) % 2
        c = mix(colour, (255, 255, 255), 0.45 if edge else (0.12 if checker else 0.0))
        return c + (255,)
    return pixel


def dot(x, y):
    # A soft round marker with transparent corners.
    d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
    alpha = max(0.0, min(1.0, 15.5 - d))
    return (250, 210, 60, int(alpha * 255))


def states(width, height, draw):
    """Four state pictures side by side (normal, over, pressed, disabled), as buttons cut them."""
    def pixel(x, y):
        return draw(x // width, x % width, y)
    return pixel


def button_face(state, x, y):
    # Rounded-looking face with a light rim; over is brighter, pressed darker and sunk by a pixel.
    base = [(48, 84, 170), (80, 124, 220), (30, 56, 120), (110, 110, 118)][state]
    w, h = 160, 36
    sink = 1 if state == 2 else 0
    if x < 2 or y < 2 + sink or x >= w - 2 or y >= h - 2 + sink:
        return mix(base, (235, 235, 245), 0.6) + (255,)
    return mix(base, (255, 255, 255), 0.25 * (1 - (y - 2) / (h - 4))) + (255,)


def small_face(width, height, arrow):
    def draw(state, x, y):
        base = [(70, 90, 150), (100, 130, 210), (40, 55, 110), (110, 110, 118)][state]
        c = mix(base, (235, 235, 245), 0.5) if x == 0 or y == 0 or x == width - 1 or y == height - 1 else base
        if arrow:
            # A small triangle pointing left (arrow < 0) or right (arrow > 0).
            cx, cy = width / 2 - 0.5, height / 2 - 0.5
            dx = (x - cx) * (1 if arrow > 0 else -1)
            if abs(y - cy) <= 4 - dx * 0.9 and -3 <= dx <= 4:
                c = (240, 240, 250)
        return c + (255,)
    return draw


def panel(x, y):
    # A 96 x 96 sheet of 3 x 3 cells of 32: a framed dark panel whose centre tiles.
    edge = x < 3 or y < 3 or x >= 93 or y >= 93
    inner_edge = x < 5 or y < 5 or x >= 91 or y >= 91
    if edge:
        return (200, 205, 225, 255)
    if inner_edge:
        return (30, 34, 60, 255)
    # The centre cell tiles: one flat colour with a faint dot grid that repeats every 8 pixels.
    return ((40, 46, 82) if x % 8 == 0 and y % 8 == 0 else (30, 34, 62)) + (255,)


def track(x, y):
    return ((24, 26, 40) if 2 <= y < 14 else (90, 95, 120)) + (255,)


def progress_frame(x, y):
    if x < 2 or y < 2 or x >= 198 or y >= 14:
        return (200, 205, 225, 255)
    return (20, 22, 36, 255)


def progress_fill(x, y):
    if x < 2 or y < 2 or x >= 198 or y >= 14:
        return (0, 0, 0, 0)
    return mix((240, 170, 40), (90, 210, 90), x / 199.0) + (255,)


def tip(x, y):
    # Small, so that a tool tip a single line high is drawn as a box (its thin frame kept) rather than stretched
    # whole, which widened the frame under the first and last letters.
    if x < 2 or y < 2 or x >= 10 or y >= 10:
        return (240, 220, 120, 255)
    return (60, 50, 20, 240)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples", "demo", "gfx")
    os.makedirs(out, exist_ok=True)
    images = {
        "banner.png": (256, 48, banner),
        "tile_red.png": (64, 64, tile((200, 60, 50))),
        "tile_green.png": (64, 64, tile((60, 170, 80))),
        "tile_blue.png": (64, 64, tile((50, 90, 200))),
        "dot.png": (32, 32, dot),
        "button.png": (640, 36, states(160, 36, button_face)),
        "panel.png": (96, 96, panel),
        "scroll_track.png": (64, 16, track),
        "scroll_thumb.png": (96, 16, states(24, 16, small_face(24, 16, 0))),
        "scroll_left.png": (64, 16, states(16, 16, small_face(16, 16, -1))),
        "scroll_right.png": (64, 16, states(16, 16, small_face(16, 16, 1))),
        "progress_frame.png": (200, 16, progress_frame),
        "progress_fill.png": (200, 16, progress_fill),
        "tip.png": (12, 12, tip),
    }
    for name, (w, h, pixel) in images.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main()
