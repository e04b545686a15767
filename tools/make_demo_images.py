#!/usr/bin/env python3
"""Writes the sample game's small widget images (PNG, RGBA) into samples/demo/gfx/.

A build tool, not part of the engine: its output is committed, so the demo needs no generator to run.
Usage: tools/make_demo_images.py [output folder]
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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples", "demo", "gfx")
    os.makedirs(out, exist_ok=True)
    images = {
        "banner.png": (256, 48, banner),
        "tile_red.png": (64, 64, tile((200, 60, 50))),
        "tile_green.png": (64, 64, tile((60, 170, 80))),
        "tile_blue.png": (64, 64, tile((50, 90, 200))),
        "dot.png": (32, 32, dot),
    }
    for name, (w, h, pixel) in images.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main()
