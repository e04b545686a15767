#pragma once
// Xlib ends the process on its own when the display goes away under the game (the X server ends, the
// connection breaks, another program destroys the main window or kills the game's connection). The watch runs
// the game's last words first: what must outlive the game is written, then the process ends with status 1.

#include <functional>

namespace kx::platform {

// display and window: the main window's Xlib display and window. onLost runs once, on the thread whose X call
// failed; it must not touch the display.
void WatchX11Display(void* display, unsigned long window, std::function<void()> onLost);
// Before the window goes on purpose: its destruction is then no loss.
void UnwatchX11Display();

} // namespace kx::platform
