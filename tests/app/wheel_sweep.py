#!/usr/bin/env python3
"""Turns the mouse wheel down at every point of a grid on the screen, as a player scrolling over a window would:
wheel_sweep.py x0 y0 x1 y1 step (root coordinates)."""
import ctypes
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
from close_window import open_display, x11  # noqa: E402

xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def main():
    x0, y0, x1, y1, step = (int(a) for a in sys.argv[1:6])
    display = open_display()
    for y in range(y0, y1 + 1, step):
        for x in range(x0, x1 + 1, step):
            xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
            for _ in range(2):
                xtst.XTestFakeButtonEvent(display, 5, 1, 0)  # wheel down
                xtst.XTestFakeButtonEvent(display, 5, 0, 0)
            x11.XSync(display, 0)
            time.sleep(0.01)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
