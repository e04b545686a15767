#!/usr/bin/env python3
"""Takes the input focus away from an X window and gives it back, as a player who switches to another program and
returns does, under a running window manager: a small window of its own is mapped in the screen's corner (the
manager focuses a new window), kept for a moment, and the game's window is then asked for through the manager
(_NET_ACTIVE_WINDOW, as a task bar does) before the small window goes. A command given runs while the small window
has the focus, once the time away is over; the switch fails with it.
switch_focus.py <window id> [seconds away, 1 by default] [shell command run while away]"""
import ctypes
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
from close_window import XEvent, open_display, x11  # noqa: E402

x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]


def focus(display):
    window, revert = ctypes.c_ulong(), ctypes.c_int()
    x11.XGetInputFocus(display, ctypes.byref(window), ctypes.byref(revert))
    return window.value


def wait_focus(display, wanted, what):
    """Waits (generously: a loaded machine is slow) until the focus is on wanted."""
    deadline = time.time() + 60
    while focus(display) != wanted:
        if time.time() > deadline:
            sys.exit("the focus never went to " + what)
        time.sleep(0.05)


def activate(display, root, window):
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"_NET_ACTIVE_WINDOW", 0)
    event.xclient.format = 32
    event.xclient.data[0] = 2  # from a pager or task bar: the manager obeys
    event.xclient.data[1] = 0
    mask = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
    x11.XSendEvent(display, root, 0, mask, ctypes.byref(event))
    x11.XSync(display, 0)


def main():
    game = int(sys.argv[1], 0)
    away = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    display = open_display()
    root = x11.XDefaultRootWindow(display)
    other = x11.XCreateSimpleWindow(display, root, 0, 0, 120, 80, 0, 0, 0x808080)
    x11.XStoreName(display, other, b"elsewhere")
    x11.XMapRaised(display, other)
    x11.XSync(display, 0)
    wait_focus(display, other, "the other window")
    time.sleep(away)
    if len(sys.argv) > 3 and subprocess.call(sys.argv[3], shell=True) != 0:
        sys.exit("the check while away failed: " + sys.argv[3])
    activate(display, root, game)
    wait_focus(display, game, "the game's window")
    x11.XDestroyWindow(display, other)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
