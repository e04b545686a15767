#!/usr/bin/env python3
"""Reads the X pointer as the screen shows it, through the XFixes extension: prints its width, height and how many
of its pixels are not wholly transparent ("0" when the pointer is hidden behind a blank image), then where it is
on the screen (x y).
pointer_image.py"""
import ctypes
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
from close_window import open_display, x11  # noqa: E402


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def main():
    xfixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = open_display()
    event, error = ctypes.c_int(), ctypes.c_int()
    if not xfixes.XFixesQueryExtension(display, ctypes.byref(event), ctypes.byref(error)):
        sys.exit("the display has no XFixes extension")
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        sys.exit("the pointer's image could not be read")
    c = image.contents
    # Each pixel is ARGB in the low 32 bits of an unsigned long.
    shown = sum(1 for i in range(c.width * c.height) if (c.pixels[i] >> 24) & 0xFF)
    print(c.width, c.height, shown, c.x, c.y)
    x11.XFree(image)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
