#pragma once
// Xlib ends the process on its own when the display goes away under the game (the X server ends, the
// connection breaks, another program destroys the main window or kills the game's connection). The watch runs
// the game's last words first: what must outlive the game is written, then the process ends with status 1.
// The last words run on the main thread alone (the scripts and the game's state are the main thread's): another
// thread whose X call finds the display lost marks the loss and waits, or goes on with its failed call, and the
// main thread runs the close as its X call fails too or at its next pass through EndIfX11DisplayLost.

#include <functional>

namespace kx::platform {

// Called on the main thread. display and window: the main window's Xlib display and window. onLost runs once, on the
// main thread; it must not touch the display.
void WatchX11Display(void* display, unsigned long window, std::function<void()> onLost);
// Before the window goes on purpose: its destruction is then no loss.
void UnwatchX11Display();
// On the main thread, between events: runs the close (and ends the process) when another thread found the display
// lost; returns at once otherwise.
void EndIfX11DisplayLost();

} // namespace kx::platform
