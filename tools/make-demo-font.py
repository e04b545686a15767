#!/usr/bin/env python3
"""Builds a bitmap font for the engine from a TrueType font with ImageMagick (FreeType underneath): one PNG
texture with a glyph per cell, and the description file the font manager reads (Font metrics, one Char per
glyph, kerning pairs measured from the font).

  tools/make-demo-font.py [--latin] FONT.ttf POINTSIZE WIDTH OUT_PREFIX

writes OUT_PREFIX.png (WIDTH pixels wide, rows as needed) and OUT_PREFIX.xml. Without --latin the font holds
printable ASCII and a few letters; with it, every printable letter and sign of Latin-1 (U+00A1-U+00FF) and Latin
Extended-A (U+0100-U+017F) besides: the players' names of most European languages. The demo's fonts are made from
Debian's fonts-dejavu-core with
  tools/make-demo-font.py --latin /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 16 512 samples/demo/fonts/basefont
  tools/make-demo-font.py /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 28 512 samples/demo/fonts/title
"""
import re
import subprocess
import sys
from xml.sax.saxutils import quoteattr

CHARS = [chr(c) for c in range(33, 127)] + list("©éü–")
# Latin-1's printable part (no soft hyphen: it is never drawn) and Latin Extended-A.
LATIN = [chr(c) for c in range(33, 127)] + [chr(c) for c in range(0xA1, 0x180) if c != 0xAD] + list("–—’")
PAIRS = "AV AW AT AY Av Aw Ay LT LV LW LY Ly FA Fa F. PA Pa P. RT RV RY TA Ta Tc Te To Tr Tu Ty T. T, VA Va Ve Vo V. V, WA Wa We Wo W. YA Ya Ye Yo Y. Y, rv ry r. r, yo y. v. w.".split()
GAP = 2  # pixels between cells, so that filtering never reaches a neighbour


def annotate_text(text):
    # ImageMagick expands % escapes and reads a file for a leading @.
    text = text.replace("\\", "\\\\").replace("%", "%%")
    return "\\@" + text[1:] if text.startswith("@") else text


def metrics(font, size, texts):
    """Advance (origin x), ascent and descent of each text, in order."""
    args = ["convert", "xc:", "-font", font, "-pointsize", str(size), "-debug", "annotate"]
    for t in texts:
        args += ["-annotate", "0", annotate_text(t)]
    args.append("null:")
    out = subprocess.run(args, capture_output=True, text=True, check=True).stderr
    found = re.findall(r"Metrics: text: .*?; width: [-\d.]+; height: [-\d.]+; ascent: ([-\d.]+); descent: ([-\d.]+);"
                       r".*?origin: ([-\d.]+),", out)
    if len(found) != len(texts):
        sys.exit("could not read the metrics of %d texts (got %d)" % (len(texts), len(found)))
    return [(float(o), float(a), float(d)) for a, d, o in found]


def main():
    global CHARS
    args = sys.argv[1:]
    if args[:1] == ["--latin"]:
        CHARS, args = LATIN, args[1:]
    if len(args) != 4:
        sys.exit(__doc__)
    font, size, width, prefix = args[0], int(args[1]), int(args[2]), args[3]
    glyphs = metrics(font, size, CHARS)
    ascent = int(round(max(a for _, a, _ in glyphs)))
    descent = int(round(-min(d for _, _, d in glyphs)))
    line = ascent + descent
    advance = {c: int(round(m[0])) for c, m in zip(CHARS, glyphs)}
    space = int(round(metrics(font, size, ["a a"])[0][0] - metrics(font, size, ["aa"])[0][0]))

    # Cells left to right, rows top to bottom; each cell is the advance wide plus room for overhangs.
    cells, x, y = [], 0, 0
    for c in CHARS:
        w = advance[c] + 2
        if x + w > width:
            x, y = 0, y + line + GAP
        cells.append((c, x, y, w))
        x += w + GAP
    height = 1
    while height < y + line:
        height *= 2

    draw = ["convert", "-size", "%dx%d" % (width, height), "xc:none", "-font", font, "-pointsize", str(size),
            "-fill", "white"]
    for c, cx, cy, _ in cells:
        draw += ["-annotate", "+%d+%d" % (cx + 1, cy + ascent), annotate_text(c)]
    draw += ["-define", "png:exclude-chunks=date,time", "PNG32:" + prefix + ".png"]
    subprocess.run(draw, check=True)

    # Kerning: how much narrower the pair is than its two advances.
    pair_advances = metrics(font, size, PAIRS)
    kern = [(p, int(round(m[0])) - advance[p[0]] - advance[p[1]]) for p, m in zip(PAIRS, pair_advances)]
    kern = [(p, k) for p, k in kern if k != 0]

    with open(prefix + ".xml", "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<font>\n')
        out.write(' <Font Padding="1 0 1 0" PixHeight="%d" Baseline="%d" Space="%d" SymbolGap="0" LineGap="%d"\n'
                  % (line, descent, space, max(2, size // 6)))
        out.write('       KernPairs=%s KernData="%s"/>\n'
                  % (quoteattr(" ".join(p for p, _ in kern)), " ".join(str(k) for _, k in kern)))
        for c, cx, cy, w in cells:
            out.write(' <Char Code=%s Width="%d" Rect="%d %d %d %d"/>\n'
                      % (quoteattr(c), advance[c], cx, cy, cx + w, cy + line - 1))
        out.write('</font>\n')


if __name__ == "__main__":
    main()
