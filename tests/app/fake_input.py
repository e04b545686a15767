#!/usr/bin/env python3
"""Sends input to the X display as a player would, through the XTest extension:
fake_input.py click X Y | move X Y | down X Y | up X Y | button N | type TEXT | key KEYSYM | wait SECONDS  (root
coordinates; several commands may follow one another on one command line: fake_input.py click 10 20 type Anna wait 0.5
key Return). "down" and "up" move and then only press or release (a drag lies between them); "button" picks the
button of the clicks, presses and releases after it (1 left, the default; 2 middle; 3 right)."""
import ctypes
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
from close_window import open_display, x11  # noqa: E402

xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def key(display, name):
    shift = name.isalpha() and len(name) == 1 and name.isupper()
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    if not code:
        sys.exit("no key for " + name)
    if shift:
        xtst.XTestFakeKeyEvent(display, x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Shift_L")), 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 1, 0)
    xtst.XTestFakeKeyEvent(display, code, 0, 0)
    if shift:
        xtst.XTestFakeKeyEvent(display, x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Shift_L")), 0, 0)
    x11.XSync(display, 0)
    time.sleep(0.05)


def main():
    args = sys.argv[1:]
    display = open_display()
    button = 1
    while args:
        command = args.pop(0)
        if command in ("click", "move", "down", "up"):
            x, y = int(args.pop(0)), int(args.pop(0))
            xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
            x11.XSync(display, 0)
            time.sleep(0.05)
            if command in ("click", "down"):
                xtst.XTestFakeButtonEvent(display, button, 1, 0)
            if command == "click":
                x11.XSync(display, 0)
                time.sleep(0.05)
            if command in ("click", "up"):
                xtst.XTestFakeButtonEvent(display, button, 0, 0)
            x11.XSync(display, 0)
            time.sleep(0.05)
        elif command == "button":
            button = int(args.pop(0))
        elif command == "type":
            for c in args.pop(0):
                key(display, c)
        elif command == "key":
            key(display, args.pop(0))
        elif command == "wait":
            time.sleep(float(args.pop(0)))
        else:
            sys.exit("unknown command " + command)
    x11.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
