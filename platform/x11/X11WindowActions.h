#pragma once
// What the window manager offers on a window's frame, asked through the Motif hints that window managers read.

namespace kx::platform {

// display and window: an Xlib display and a framed window of it. The frame keeps its title, menu and minimise and
// close buttons, and loses the maximise button and any resizing: a window of a fixed size has no other size to take.
void OfferFixedSizeActions(void* display, unsigned long window);

} // namespace kx::platform
