#!/usr/bin/env python3
"""Writes the pictures of the sample game's garden level (PNG, RGBA) into samples/demo/gfx/: the garden itself
(lawn, hedge and flower bed, a tree, a pond, a path to the shed), the foreground pieces drawn over the hidden
objects (a bush, flowers, reeds, a planter, a pot, grass tufts, the tree's lower leaves), the objects hidden in the
garden beside the four of tools/make-demo-quest-art.py, the locked box in both states, the door, the close-up
behind it, the hint marker and the side panel.

A build tool, not part of the engine: its output is committed, so the game needs no generator to run.
Usage: tools/make-garden-art.py [output folder]
"""
import importlib
import math
import os
import sys

# The drawing helpers of the other scripts here; their kebab-case names are beyond an import statement.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
demo_images = importlib.import_module("make-demo-images")
png, mix = demo_images.png, demo_images.mix
demo_quest_art = importlib.import_module("make-demo-quest-art")
shape = demo_quest_art.shape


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


def closeup_over_garden(shed):
    # The close-up in the middle of a shade over the whole scene: the garden behind it dims.
    def pixel(x, y):
        if 120 <= x < 520 and 70 <= y < 330:
            return shed.pixel(x - 120, y - 70)
        return (10, 12, 20, 150)
    return pixel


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


# --- The garden scene: a backdrop painted in layers, and the foreground pieces drawn over the hidden objects.

def _hash(ix, iy, seed):
    n = (ix * 374761393 + iy * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def noise(x, y, scale, seed=0):
    """Smooth value noise in 0..1 with features about scale pixels apart."""
    fx, fy = x / scale, y / scale
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    a, b = _hash(ix, iy, seed), _hash(ix + 1, iy, seed)
    c, d = _hash(ix, iy + 1, seed), _hash(ix + 1, iy + 1, seed)
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty


def fbm(x, y, scale, seed=0):
    return 0.5 * noise(x, y, scale, seed) + 0.3 * noise(x, y, scale / 2.3, seed + 1) + 0.2 * noise(
        x, y, scale / 5.1, seed + 2)


def shade(colour, amount):
    """colour lightened (amount > 0) or darkened (amount < 0), amount in -1..1."""
    target = (255, 255, 235) if amount > 0 else (0, 0, 0)
    return mix(colour, target, min(1.0, abs(amount)))


class Canvas:
    """An RGBA picture painted in layers: each paint call blends its colour over what is there."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.rows = [[list(fill) for _ in range(width)] for _ in range(height)]

    def paint(self, x, y, colour, alpha=1.0):
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        p = self.rows[y][x]
        alpha = min(1.0, alpha)
        keep = p[3] / 255.0 * (1 - alpha)
        out = alpha + keep
        for i in range(3):
            p[i] = (colour[i] * alpha + p[i] * keep) / out if out > 0 else 0
        p[3] = out * 255

    def region(self, x0, y0, x1, y1, pixel):
        """pixel(x, y) -> (colour, alpha) or None over the box x0..x1, y0..y1."""
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                got = pixel(x, y)
                if got:
                    self.paint(x, y, got[0], got[1])

    def disc(self, cx, cy, rx, ry, colour, soft=1.0):
        def pixel(x, y):
            d = math.hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry)
            if d < 1:
                return colour, min(1.0, (1 - d) * max(rx, ry) / soft)
        self.region(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, pixel)

    def blade(self, x0, y0, x1, y1, width, colour):
        """A grass blade or reed from its foot (x0, y0) to its tip, tapering."""
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + (x1 - x0) * 0.15 * math.sin(t * math.pi)
            w = width * (1 - t) + 0.4
            for dx in range(int(-w - 1), int(w + 2)):
                cover = min(1.0, w + 0.5 - abs(dx))
                if cover > 0:
                    self.paint(int(x + dx), int(y), colour, cover)

    def pixel(self, x, y):
        return tuple(int(round(v)) for v in self.rows[y][x])


def leafy(canvas, blobs, colour, seed, light=(-0.6, -0.8)):
    """A bush or canopy: the union of the (cx, cy, r) blobs with a leafy, ragged rim, lit from the top left."""
    x0 = min(b[0] - b[2] for b in blobs) - 4
    x1 = max(b[0] + b[2] for b in blobs) + 4
    y0 = min(b[1] - b[2] for b in blobs) - 4
    y1 = max(b[1] + b[2] for b in blobs) + 4

    def pixel(x, y):
        best = -9.0
        nx = ny = 0.0
        for cx, cy, r in blobs:
            d = 1 - math.hypot(x - cx, y - cy) / r
            if d > best:
                best, nx, ny = d, (x - cx) / r, (y - cy) / r
        leaves = fbm(x, y, 7, seed)
        edge = best * 7 + (leaves - 0.5) * 2.2
        if edge <= 0:
            return None
        lit = -(nx * light[0] + ny * light[1]) * 0.35 + (leaves - 0.5) * 0.8
        # Clumps of leaves: a darker gap between them, a highlight on their tops.
        clump = noise(x, y, 4, seed + 7)
        if clump < 0.28:
            lit -= 0.35
        elif clump > 0.75:
            lit += 0.2
        return shade(colour, lit), min(1.0, edge)
    canvas.region(x0, y0, x1, y1, pixel)


def flowers(canvas, x0, y0, x1, y1, count, colours, seed, size=2.2):
    for i in range(count):
        x = x0 + _hash(i, 1, seed) * (x1 - x0)
        y = y0 + _hash(i, 2, seed) * (y1 - y0)
        colour = colours[int(_hash(i, 3, seed) * len(colours)) % len(colours)]
        r = size * (0.7 + 0.6 * _hash(i, 4, seed)) * (0.6 + 0.4 * y / 400.0 if canvas.height >= 300 else 1)
        canvas.disc(x, y, r, r, shade(colour, -0.25), 0.8)
        canvas.disc(x - 0.4, y - 0.4, r * 0.7, r * 0.7, colour, 0.8)
        canvas.disc(x, y, r * 0.3, r * 0.3, (250, 220, 80), 0.5)


def path_centre(y):
    # The path winds from the front of the lawn to the shed door.
    return 590 - 340 * (max(0.0, (y - 178) / 222.0)) ** 0.6


def path_half_width(y):
    return 12 + (y - 178) * 0.12


POND = (150, 262, 100, 36)


def backdrop():
    c = Canvas(640, 400, (0, 0, 0, 255))

    # Sky and clouds.
    def sky(x, y):
        base = mix((105, 155, 215), (205, 225, 240), y / 140.0)
        cloud = fbm(x * 0.6, y * 1.6, 60, 11) - 0.52 + y / 500.0
        return (shade(base, min(0.9, cloud * 4)) if cloud > 0 else base), 1.0
    c.region(0, 0, 640, 150, sky)

    # The trees beyond the garden, blue with distance.
    def far_trees(x, y):
        top = 78 + 22 * fbm(x, 0, 45, 21)
        if y < top:
            return None
        return shade((70, 110, 95), (fbm(x, y, 9, 22) - 0.5) * 0.5 - (y - top) / 200.0), 1.0
    c.region(0, 55, 640, 160, far_trees)

    # The lawn, mown in light and dark stripes, with fine grass.
    def lawn(x, y):
        depth = (y - 150) / 250.0
        base = mix((78, 140, 62), (92, 168, 66), depth)
        stripe = 0.06 if int((x - (y - 150) * 0.9 + 1000) / 46) % 2 else -0.04
        blades = (noise(x * 2.5, y * 0.6, 2, 31) - 0.5) * 0.35 * (0.4 + depth)
        patches = (fbm(x, y, 50, 32) - 0.5) * 0.3
        return shade(base, stripe + blades + patches), 1.0
    c.region(0, 150, 640, 400, lawn)

    # The tree's shadow on the lawn.
    c.disc(75, 218, 95, 20, (20, 50, 20), 40)

    # The hedge at the back of the garden, and the flower bed before it.
    def hedge(x, y):
        top = 118 + 6 * math.sin(x / 23.0) + 10 * fbm(x, 0, 30, 41)
        if y < top or y >= 170 or x >= 522:
            return None
        lit = (fbm(x, y, 6, 42) - 0.5) * 0.9 - (y - top) / 90.0 + (0.15 if y - top < 5 else 0)
        return shade((40, 92, 42), lit), min(1.0, y - top + 0.5)
    c.region(0, 100, 522, 170, hedge)

    def bed(x, y):
        top = 166 + 2 * math.sin(x / 13.0)
        if y < top or y >= 186 + 3 * math.sin(x / 17.0) or x >= 515:
            return None
        return shade((105, 75, 50), (fbm(x, y, 3, 51) - 0.5) * 0.6), 1.0
    c.region(0, 160, 520, 192, bed)
    for i in range(140):
        x, y = _hash(i, 7, 52) * 510, 168 + _hash(i, 8, 52) * 15
        c.blade(x, y, x + (_hash(i, 9, 52) - 0.5) * 6, y - 8 - _hash(i, 10, 52) * 6, 1.0, (60, 120, 50))
    flowers(c, 4, 158, 510, 180, 150, [(220, 50, 60), (250, 210, 60), (170, 90, 200), (250, 250, 245),
                                       (250, 140, 40)], 53, 2.6)

    # The big tree on the left: trunk, then its crown.
    def trunk(x, y):
        half = 11 + max(0, y - 190) * 0.5
        if abs(x - 48) > half:
            return None
        bark = (noise(x * 3, y * 0.3, 3, 61) - 0.5) * 0.6 - (x - 48) / half * 0.3
        return shade((95, 70, 50), bark), 1.0
    c.region(20, 60, 80, 215, trunk)
    crown = [(55, 35, 70), (15, 70, 48), (120, 45, 52), (95, 90, 42), (160, 20, 35), (30, 105, 34)]
    leafy(c, crown, (55, 112, 48), 62)
    # Apples in the crown: the player's apple may hang among them.
    for x, y in [(40, 60), (105, 30), (140, 70), (70, 100), (20, 40), (160, 28)]:
        c.disc(x, y, 5, 5, (150, 30, 30), 1.5)
        c.disc(x - 1, y - 1, 3.6, 3.6, (200, 50, 40), 1.5)

    # The pond with its stone rim, the sky in it and lily pads.
    px, py, rx, ry = POND

    def pond(x, y):
        d = math.hypot((x - px) / rx, (y - py) / ry)
        if d >= 1.16:
            return None
        if d >= 0.98:
            stone = noise(x * 0.9, y * 1.8, 5, 71)
            base = (150, 145, 135) if stone > 0.3 else (110, 105, 100)
            return shade(base, (noise(x, y, 2, 72) - 0.5) * 0.4 + (0.2 if y < py else -0.1)), min(1.0, (1.16 - d) * 30)
        depth = d
        water = mix((70, 120, 150), (30, 70, 100), depth)
        ripple = math.sin(y * 1.3 + fbm(x, y, 20, 73) * 6) * 0.5 + 0.5
        if ripple > 0.93 and d < 0.85:
            water = shade(water, 0.35)
        return water, 1.0
    c.region(px - rx * 1.2, py - ry * 1.2, px + rx * 1.2, py + ry * 1.2, pond)
    for x, y, r in [(110, 255, 9), (175, 270, 7), (135, 278, 6), (195, 250, 6)]:
        c.disc(x, y, r, r * 0.45, (50, 120, 50), 1.2)
        c.disc(x - 1, y - 0.5, r * 0.8, r * 0.34, (80, 150, 60), 1.2)
    c.disc(137, 276, 2.5, 1.6, (240, 190, 210), 0.8)

    # The path of gravel with stepping stones.
    def path(x, y):
        cx, half = path_centre(y), path_half_width(y)
        d = abs(x - cx) / half
        if d >= 1.1:
            return None
        gravel = (noise(x * 1.3, y * 1.3, 1.6, 81) - 0.5) * 0.5
        base = shade((185, 170, 140), gravel - (0.25 if d > 0.9 else 0))
        return base, min(1.0, (1.1 - d) * half / 2)
    c.region(150, 176, 620, 400, path)
    y = 396.0
    i = 0
    while y > 185:
        half = path_half_width(y)
        sx = path_centre(y) + (half * 0.35 if i % 2 else -half * 0.35)
        c.disc(sx, y, half * 0.55, half * 0.28, (120, 115, 105), 1.2)
        c.disc(sx - 0.5, y - 1, half * 0.5, half * 0.22, (170, 165, 155), 1.2)
        y -= half * 0.75
        i += 1

    # The shed: planks under a slanted roof, a small window; its door is a scene object.
    def shed(x, y):
        roof = 18 + (640 - x) * 0.25
        if y < roof or y >= 182:
            return None
        if y < roof + 16:
            tile = 0.12 if int((y - roof) / 5) % 2 else -0.05
            return shade((110, 55, 45), tile + (noise(x, y, 3, 91) - 0.5) * 0.3 - (0.35 if y > roof + 13 else 0)), 1.0
        plank = (x - 522) % 14
        base = (145, 125, 95)
        lit = (noise(x * 0.3, y * 3, 4, 92) - 0.5) * 0.4 - (0.4 if plank < 1.5 else 0) - (y - roof) / 600.0
        if 530 <= x < 552 and 82 <= y < 110:
            if x < 533 or x >= 549 or y < 85 or y >= 107 or abs(x - 541) < 1.5 or abs(y - 96) < 1.5:
                return (235, 230, 215), 1.0
            return shade((60, 80, 95), (y - 85) / -60.0 + (0.3 if x - 533 > y - 85 else 0)), 1.0
        return shade(base, lit), 1.0
    c.region(512, 0, 640, 182, shed)
    c.disc(580, 182, 70, 5, (25, 45, 20), 8)

    # Stones and a flower pot by the shed, scattered pebbles on the lawn.
    for x, y, r in [(470, 360, 9), (612, 262, 7), (330, 250, 6), (235, 340, 7), (20, 250, 8), (404, 245, 5)]:
        c.disc(x + 2, y + 3, r * 1.1, r * 0.5, (30, 60, 25), 3)
        c.disc(x, y, r, r * 0.6, (130, 128, 120), 1.2)
        c.disc(x - r * 0.2, y - r * 0.2, r * 0.6, r * 0.35, (175, 172, 165), 2)
    return c


def piece(width, height, draw):
    c = Canvas(width, height)
    draw(c)
    return c


def front_bush(c):
    # A round bush in the front left corner, 160 x 100.
    leafy(c, [(80, 70, 55), (35, 80, 40), (125, 78, 40), (60, 40, 34), (110, 45, 30)], (45, 105, 45), 101)
    flowers(c, 20, 20, 150, 90, 14, [(250, 250, 245), (250, 200, 210)], 102, 2.5)


def front_flowers(c):
    # A clump of foxgloves and daisies in the front right, 140 x 70.
    leafy(c, [(70, 55, 28), (30, 58, 18), (110, 58, 20)], (40, 100, 42), 111)
    for i in range(9):
        x = 10 + i * 15 + _hash(i, 1, 112) * 6
        c.blade(x, 64, x + (_hash(i, 2, 112) - 0.5) * 8, 8 + _hash(i, 3, 112) * 18, 1.4, (50, 110, 45))
    flowers(c, 6, 6, 134, 50, 26, [(230, 110, 180), (250, 250, 245), (200, 90, 200)], 113, 3.0)


def front_reeds(c):
    # Reeds at the pond's edge, 80 x 90, with two brown heads.
    for i in range(22):
        x = 8 + _hash(i, 1, 121) * 64
        tip = 4 + _hash(i, 2, 121) * 40
        c.blade(x, 89, x + (_hash(i, 3, 121) - 0.5) * 22, tip, 1.6, shade((80, 140, 60), (_hash(i, 4, 121) - 0.5) * 0.5))
    for x, y in [(30, 22), (52, 14)]:
        c.disc(x, y, 2.6, 7, (110, 70, 40), 1)


def front_planter(c):
    # A low box hedge in a wooden planter on the lawn, 110 x 44.
    c.region(4, 26, 106, 44, lambda x, y: (shade((120, 85, 55), (noise(x * 0.3, y * 2, 3, 131) - 0.5) * 0.4
                                                  - (0.3 if (x - 4) % 25 < 1.5 else 0)), 1.0))
    leafy(c, [(20, 20, 14), (42, 16, 16), (66, 18, 15), (90, 20, 14)], (45, 100, 45), 132)


def front_pot(c):
    # A terracotta pot with a fern, 54 x 70.
    def pot(x, y):
        if y < 42:
            return None
        half = 17 - (y - 42) * 0.18
        if abs(x - 27) > half:
            return None
        return shade((190, 95, 55), -abs(x - 27) / half * 0.3 - (0.25 if 44 < y < 48 else 0)), 1.0
    for i in range(12):
        a = -2.6 + i * 0.19
        c.blade(27, 44, 27 + math.cos(a) * 30, 44 + math.sin(a) * 38, 2.0, shade((60, 130, 50), (i % 3) * 0.1))
    c.region(0, 40, 54, 70, pot)


def front_tuft(c):
    # A tuft of long grass, 44 x 26.
    for i in range(26):
        x = 5 + _hash(i, 1, 141) * 34
        c.blade(x, 25, x + (_hash(i, 2, 141) - 0.5) * 18, 1 + _hash(i, 3, 141) * 12, 1.6,
                shade((70, 135, 50), (_hash(i, 4, 141) - 0.5) * 0.6))


def front_leaves(c):
    # The lower leaves of the tree's crown, hanging in front of a branch, 150 x 50.
    leafy(c, [(25, 18, 16), (58, 24, 18), (95, 20, 17), (128, 16, 14)], (55, 115, 48), 151)


def shed_closeup():
    """The shed behind the door, 400 x 260: three shelves of jars, pots and tins on dark boards, framed; the candle
    stands among them in one of three gaps (the level script's places), where nothing else is painted."""
    c = Canvas(400, 260, (0, 0, 0, 255))

    def boards(x, y):
        grain = (noise(x * 0.25, y * 2.5, 3, 201) - 0.5) * 0.35 - (0.3 if x % 40 < 1.5 else 0)
        return shade((68, 50, 38), grain), 1.0
    c.region(0, 0, 400, 260, boards)
    for top in (70, 150, 230):
        c.region(6, top, 394, top + 10, lambda x, y: (shade((125, 85, 45), -0.3 if y >= top + 8 else
                                                           (noise(x * 0.3, y, 4, 202) - 0.5) * 0.3), 1.0))
        c.disc(200, top + 14, 190, 4, (20, 14, 10), 3)

    def jar(cx, base, w, h, colour, lid=(150, 140, 120)):
        def pixel(x, y):
            u = (x + 0.5 - cx) / (w / 2.0)
            if abs(u) > 1 or y < base - h or y >= base:
                return None
            if y < base - h + 4:
                return shade(lid, -abs(u) * 0.3), 1.0
            # Glass: the contents' colour, a light streak, darker at the sides.
            light = 0.45 if -0.55 < u < -0.35 else -abs(u) ** 3 * 0.5
            return shade(colour, light), 0.92
        c.region(cx - w / 2 - 1, base - h, cx + w / 2 + 1, base, pixel)

    def pot(cx, base, w, h, colour=(185, 95, 55)):
        def pixel(x, y):
            t = (base - y) / float(h)
            half = w / 2.0 * (0.75 + 0.25 * t)
            if t < 0 or t > 1 or abs(x + 0.5 - cx) > half:
                return None
            rim = 0.15 if t > 0.82 else 0
            return shade(colour, rim - abs(x + 0.5 - cx) / half * 0.3), 1.0
        c.region(cx - w / 2 - 1, base - h, cx + w / 2 + 1, base, pixel)

    def bottle(cx, base, h, colour):
        def pixel(x, y):
            t = (base - y) / float(h)
            half = 7 if t < 0.6 else (2.5 if t > 0.75 else 7 - (t - 0.6) / 0.15 * 4.5)
            if t < 0 or t > 1 or abs(x + 0.5 - cx) > half:
                return None
            return shade(colour, 0.4 if -half * 0.6 < x - cx < -half * 0.2 else -abs(x - cx) / half * 0.4), 0.95
        c.region(cx - 8, base - h, cx + 8, base, pixel)

    # Top shelf (the candle's gap at 280..320, the close button at the right).
    jar(30, 70, 26, 34, (200, 120, 40))
    pot(70, 70, 30, 26)
    bottle(105, 70, 44, (60, 120, 70))
    jar(140, 70, 22, 28, (230, 220, 200))
    pot(185, 70, 38, 32, (160, 80, 50))
    bottle(225, 70, 38, (235, 230, 215))
    jar(255, 70, 20, 24, (150, 60, 60))
    jar(340, 70, 24, 30, (90, 70, 40))
    # Middle shelf (the candle's gap at 120..160).
    pot(30, 150, 34, 28)
    jar(70, 150, 24, 36, (240, 235, 220))
    bottle(100, 150, 40, (120, 80, 40))
    jar(185, 150, 26, 30, (90, 140, 60))
    bottle(215, 150, 46, (240, 238, 225))
    pot(255, 150, 30, 24, (140, 130, 120))
    jar(300, 150, 28, 40, (220, 180, 60))
    pot(345, 150, 40, 34)
    # Bottom shelf (the candle's gap at 40..80).
    jar(20, 230, 20, 26, (180, 60, 50))
    bottle(100, 230, 42, (230, 225, 210))
    pot(140, 230, 36, 30, (175, 110, 70))
    jar(185, 230, 24, 34, (240, 236, 222))
    pot(230, 230, 30, 22)
    jar(270, 230, 30, 38, (110, 90, 150))
    bottle(310, 230, 36, (70, 110, 140))
    pot(355, 230, 44, 36, (160, 80, 50))

    c.region(0, 0, 400, 260, lambda x, y: ((230, 220, 190), 1.0) if x < 6 or y < 6 or x >= 394 or y >= 254 else None)
    return c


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
        "garden_close.png": (32, 32, close_mark),
        "garden_hint.png": (96, 96, hint),
        "garden_panel.png": (16, 16, panel),
    }
    for i in range(9):
        pictures["puzzle_tile%d.png" % i] = (96, 96, tile(i))
    scenes = {
        "quest_garden.png": backdrop(),
        "garden_front_bush.png": piece(160, 100, front_bush),
        "garden_front_flowers.png": piece(140, 70, front_flowers),
        "garden_front_reeds.png": piece(80, 90, front_reeds),
        "garden_front_planter.png": piece(110, 44, front_planter),
        "garden_front_pot.png": piece(54, 70, front_pot),
        "garden_front_tuft.png": piece(44, 26, front_tuft),
        "garden_front_leaves.png": piece(150, 50, front_leaves),
    }
    pictures["garden_closeup.png"] = (640, 400, closeup_over_garden(shed_closeup()))
    for name, canvas in scenes.items():
        pictures[name] = (canvas.width, canvas.height, canvas.pixel)
    for name, (w, h, pixel) in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main()
