#pragma once
// Where the pointer is over a window, asked of the X server: SDL's pointer state is that of the last event it read,
// and a window that moves or changes size under a still pointer gets none.

namespace kx::platform {

// display and window: an Xlib display and one of its windows; x and y: the pointer relative to the window's corner.
// False when the pointer is on another screen or the server cannot be asked.
bool QueryX11Pointer(void* display, unsigned long window, int& x, int& y);

} // namespace kx::platform
