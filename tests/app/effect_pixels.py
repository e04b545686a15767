#!/usr/bin/env python3
"""Counts the pixels of an effect's colour near a point of a screenshot that were not of that colour in a picture of
the same place without the effect: the garden's find (golden: red and green high, blue well below them) or its miss
mark (red: green and blue low).
effect_pixels.py gold|red SHOT BEFORE [X Y [R]]  (X, Y: the point in the pictures' own pixels; R: the half side of
the square looked at, 40 by default; without a point, the whole picture). Prints the count."""
import subprocess
import sys


def rgb(path, x, y, w, h):
    # The crop keeps to the picture: a box beyond its edges is the part inside them.
    raw = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return [raw[i:i + 3] for i in range(0, len(raw), 3)]


KINDS = {
    "gold": lambda r, g, b: r >= 220 and g >= 170 and b <= min(r, g) - 70,
    "red": lambda r, g, b: r >= 190 and g <= 90 and b <= 90,
}


def main():
    kind, shot, before = sys.argv[1], sys.argv[2], sys.argv[3]
    if len(sys.argv) > 5:
        x, y = int(sys.argv[4]), int(sys.argv[5])
        half = int(sys.argv[6]) if len(sys.argv) > 6 else 40
        box = (max(0, x - half), max(0, y - half), 2 * half, 2 * half)
    else:
        box = (0, 0, 100000, 100000)
    test = KINDS[kind]
    now, then = rgb(shot, *box), rgb(before, *box)
    print(sum(1 for a, b in zip(now, then) if len(a) == 3 and test(*a) and not (len(b) == 3 and test(*b))))


if __name__ == "__main__":
    main()
