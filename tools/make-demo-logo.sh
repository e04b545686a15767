#!/bin/sh
# Writes the sample game's logo, samples/demo/branch/logo1.jpg: a 480 x 200 dark plate with a bright ring and
# three bars, drawn as a PPM by Python and encoded by cjpeg (libjpeg-turbo-progs). A build tool: the output is
# committed. Usage: tools/make-demo-logo.sh [output file]
set -eu
out=${1:-"$(dirname "$0")/../samples/demo/branch/logo1.jpg"}
mkdir -p "$(dirname "$out")"
python3 - <<'PY' | cjpeg -quality 85 -outfile "$out"
import math, sys
w, h = 480, 200
rows = bytearray()
for y in range(h):
    for x in range(w):
        r, g, b = 24 + y // 10, 28 + y // 8, 48 + y // 5          # a dark blue plate, lighter downwards
        d = math.hypot(x - 100, y - 100)
        if 52 <= d <= 72:                                            # the ring
            r, g, b = 240, 190, 60
        for i, (x0, c) in enumerate(((200, (220, 80, 70)), (290, (90, 200, 110)), (380, (80, 140, 230)))):
            if x0 <= x < x0 + 70 and 150 - 40 * (i + 1) <= y < 160:  # three rising bars
                r, g, b = c
        rows += bytes((r, g, b))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rows))
PY
