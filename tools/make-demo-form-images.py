#!/usr/bin/env python3
"""Writes the images of the demo's options window (check boxes, slider, drop-down button, text fields, caret,
vertical scroll bar, tabs)
into samples/demo/gfx/, drawn with the helpers of make-demo-images.py.

A build tool, not part of the engine: its output is committed, so the demo needs no generator to run.
Usage: tools/make-demo-form-images.py [output folder]
"""
import importlib
import os
import sys

# The drawing helpers of the other scripts here; their kebab-case names are beyond an import statement.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
demo_images = importlib.import_module("make-demo-images")
mix, png, small_face, states = demo_images.mix, demo_images.png, demo_images.small_face, demo_images.states

RIM = (200, 205, 225)


def box(fill):
    def pixel(x, y):
        return (RIM if x < 2 or y < 2 or x >= 18 or y >= 18 else fill) + (255,)
    return pixel


def check(colour):
    # A thick diagonal tick on a transparent ground.
    def pixel(x, y):
        on = abs(y - (x + 4)) <= 1.5 if x < 5 else abs(y - (13 - x)) <= 1.5
        return colour + (255,) if on and 1 <= y <= 10 else (0, 0, 0, 0)
    return pixel


def slider_track(x, y):
    return ((24, 26, 40) if 2 <= y < 6 else (90, 95, 120)) + (255,)


def slider_thumb(x, y):
    return (mix((240, 170, 40), (255, 235, 160), y / 19.0) if 0 < x < 15 and 0 < y < 19 else RIM) + (255,)


def field(x, y):
    # A 3 x 3 sheet of 8-pixel cells: a rimmed dark field.
    return (RIM if x < 2 or y < 2 or x >= 22 or y >= 22 else (20, 22, 36)) + (255,)


def caret(x, y):
    return (250, 250, 255, 255)


def vertical_face(width, height, arrow):
    # The menu's scroll faces turned on their side: the triangle points up (arrow < 0) or down (arrow > 0).
    draw = small_face(height, width, arrow)
    return lambda state, x, y: draw(state, y, x)


def vertical_track(x, y):
    return ((24, 26, 40) if 2 <= x < 14 else (90, 95, 120)) + (255,)


def tab_face(state, x, y):
    # Tabs: the selected one is the disabled state of its button, drawn as the lit tab joined to the page.
    base = [(40, 48, 90), (64, 80, 140), (30, 36, 70), (30, 34, 62)][state]
    w, h = 96, 28
    rim = x < 2 or y < 2 or x >= w - 2 or (y >= h - 2 and state != 3)
    return (RIM if rim else mix(base, (255, 255, 255), 0.15 * (1 - y / h))) + (255,)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "samples", "demo", "gfx")
    os.makedirs(out, exist_ok=True)
    images = {
        "form_box.png": (20, 20, box((30, 34, 60))),
        "form_check.png": (12, 12, check((90, 210, 90))),
        "form_gray_box.png": (20, 20, box((80, 80, 88))),
        "form_gray_check.png": (12, 12, check((150, 150, 150))),
        "form_track.png": (200, 8, slider_track),
        "form_thumb.png": (16, 20, slider_thumb),
        "form_drop.png": (96, 24, states(24, 24, small_face(24, 24, 1))),
        "form_field.png": (24, 24, field),
        "form_caret.png": (2, 18, caret),
        "form_vtrack.png": (16, 64, vertical_track),
        "form_vthumb.png": (64, 24, states(16, 24, vertical_face(16, 24, 0))),
        "form_up.png": (64, 16, states(16, 16, vertical_face(16, 16, -1))),
        "form_down.png": (64, 16, states(16, 16, vertical_face(16, 16, 1))),
        "form_tab.png": (384, 28, states(96, 28, tab_face)),
    }
    for name, (w, h, pixel) in images.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main()
