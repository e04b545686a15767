#!/usr/bin/env python3
"""Destroys an X window of another client, as a misbehaving program or a window tool can: destroy_window.py <id>."""
import ctypes
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = None
for _ in range(40):
    display = x11.XOpenDisplay(None)
    if display:
        break
    time.sleep(0.25)
if not display:
    sys.exit("cannot open the display")
x11.XDestroyWindow(display, int(sys.argv[1], 0))
x11.XSync(display, 0)
x11.XCloseDisplay(display)
