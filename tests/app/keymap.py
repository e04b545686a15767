#!/usr/bin/env python3
"""Puts letters that the display's keyboard map lacks onto spare keys, as a keyboard layout that has them does:
the small letter on the key, the capital with Shift. keymap.py TEXT (the letters of TEXT; those already on a key
are left where they are).

A virtual display's map has the US letters only. Typing tools bind a missing letter to a spare key on the fly as a
single symbol, which the X server reads as the small and capital pair of an alphabetic key, pressed without Shift:
"Å" then arrives as "å". On a key of its own with both cases, a capital arrives as a capital."""
import ctypes
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
from close_window import open_display, x11  # noqa: E402

x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


def keysym(c):
    # Latin-1 letters have their code point as their symbol; the rest of Unicode is offset by 0x1000000.
    code = ord(c)
    return code if 0x20 <= code <= 0xFF else 0x1000000 + code


def main():
    display = open_display()
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    count = high.value - low.value + 1
    per = ctypes.c_int()
    table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
    rows = [[table[k * per.value + i] for i in range(per.value)] for k in range(count)]
    x11.XFree(table)
    mapped = {sym for row in rows for sym in row if sym}
    spare = [low.value + k for k, row in enumerate(rows) if not any(row)]
    letters = []
    for c in dict.fromkeys(sys.argv[1] if len(sys.argv) > 1 else ""):
        small, capital = c.lower(), c.upper()
        if c.isalpha() and keysym(c) not in mapped and (small, capital) not in letters:
            letters.append((small, capital))
    for small, capital in letters:
        if not spare:
            sys.exit("no spare key left for " + small)
        row = (ctypes.c_ulong * per.value)(*([keysym(small), keysym(capital)] + [0] * (per.value - 2)))
        x11.XChangeKeyboardMapping(display, spare.pop(0), per.value, row, 1)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
