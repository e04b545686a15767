#!/usr/bin/env python3
"""Writes the sample game's cursor images (PNG, RGBA) into samples/demo/gfx/: the arrow, the hand over a thing that
takes a click, the text beam over a field and the hourglass, each a light shape with a dark rim. The engine draws a
cursor image centred on the mouse, so each shape's hot spot (the arrow's tip, the finger's tip) is the image's
centre and the shape lies below and to the right of it.

A build tool, not part of the engine: its output is committed, so the game needs no generator to run.
Usage: tools/make-cursor-art.py [output folder]
"""
import importlib
import os
import sys

# The drawing helpers of the other scripts here; their kebab-case names are beyond an import statement.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
demo_images = importlib.import_module("make-demo-images")
png = demo_images.png

SIZE = 48
C = SIZE // 2  # the hot spot
FILL = (252, 244, 224)
RIM = (30, 24, 20)
SAMPLES = 4  # per axis, for smooth edges


def inside_polygon(points, x, y):
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def polygon(points):
    return lambda x, y: inside_polygon([(C + px, C + py) for px, py in points], x, y)


def box(left, top, right, bottom, radius=0.0):
    """A rectangle relative to the hot spot, its corners rounded by radius."""
    def test(x, y):
        x0, y0, x1, y1 = C + left, C + top, C + right, C + bottom
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 1e-9
    return test


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def grown(shape, by):
    """The shape and everything within by pixels of it (checked on a ring of points)."""
    ring = [(by * dx, by * dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7),
                                              (0.7, -0.7), (-0.7, -0.7))]
    return lambda x, y: shape(x, y) or any(shape(x + dx, y + dy) for dx, dy in ring)


def image(shape, rim=1.6):
    outer = grown(shape, rim)

    def pixel(x, y):
        fill = edge = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                px, py = x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES
                if shape(px, py):
                    fill += 1
                elif outer(px, py):
                    edge += 1
        total = fill + edge
        if total == 0:
            return (0, 0, 0, 0)
        t = fill / total
        colour = tuple(int(round(RIM[i] + (FILL[i] - RIM[i]) * t)) for i in range(3))
        return colour + (int(round(255 * total / SAMPLES ** 2)),)
    return png(SIZE, SIZE, pixel)


# The arrow: its tip at the hot spot, pointing up and to the left.
ARROW = polygon([(0, 0), (0, 18), (4.2, 14.2), (7.5, 21), (10.3, 19.7), (7.1, 13), (12.8, 12.8)])
# The hand: the index finger up, its tip at the hot spot, three folded fingers and the thumb beside the palm.
HAND = union(box(-2.5, 0, 2.5, 13, 2.5), box(2, 7.5, 6.5, 15, 2.2), box(6, 8.5, 10.5, 16, 2.2),
             box(10, 9.5, 14.5, 17, 2.2), polygon([(-2.5, 11.5), (-7.5, 8), (-9, 10), (-4, 18)]),
             box(-4, 12, 14.5, 21.5, 3.5))
# The text beam: a bar with serifs, centred.
BEAM = union(box(-1, -9, 1, 9), box(-4, -10, 4, -8), box(-4, 8, 4, 10))
# The hourglass: two glass bulbs between two plates, centred.
HOURGLASS = union(box(-7, -11, 7, -9, 1), box(-7, 9, 7, 11, 1),
                  polygon([(-6, -9), (6, -9), (1.2, 0), (6, 9), (-6, 9), (-1.2, 0)]))

CURSORS = {"cursor_pointer.png": ARROW, "cursor_hand.png": HAND, "cursor_text.png": BEAM,
           "cursor_hourglass.png": HOURGLASS}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples", "demo",
                                                                 "gfx")
    for name, shape in CURSORS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(image(shape))


if __name__ == "__main__":
    main()
