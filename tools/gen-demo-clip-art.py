#!/usr/bin/env python3
"""Writes the small images of the sample game's animated clip (samples/demo/gfx/clip_*.png) with the standard
library only: a soft ball, a striped square and a ring."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples", "demo", "gfx")


def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def ball(x, y):
    d = math.hypot(x - 15.5, y - 15.5) / 16
    if d >= 1:
        return (0, 0, 0, 0)
    light = 1 - math.hypot(x - 11, y - 11) / 24
    return (255, int(120 + 135 * max(light, 0)), 40, int(255 * min(1, (1 - d) * 4)))


def square(x, y):
    stripe = ((x + y) // 8) % 2
    return (40, 140, 255, 255) if stripe else (230, 240, 255, 255)


def ring(x, y):
    d = math.hypot(x - 31.5, y - 31.5)
    a = max(0.0, 1 - abs(d - 26) / 4)
    return (120, 255, 160, int(255 * a))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "clip_ball.png"), 32, 32, ball)
    write_png(os.path.join(OUT, "clip_square.png"), 48, 48, square)
    write_png(os.path.join(OUT, "clip_ring.png"), 64, 64, ring)
