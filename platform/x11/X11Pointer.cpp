/*
 * Asks the X server for the pointer's place relative to a window, in one round trip per call.
 */
#include "platform/x11/X11Pointer.h"

#include <X11/Xlib.h>

namespace kx::platform {

bool QueryX11Pointer(void* display, unsigned long window, int& x, int& y)
{
    // Here x and y stay as the caller set them.
    if (!display || !window)
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    unsigned int mask = 0;
    return XQueryPointer(static_cast<Display*>(display), window, &root, &child, &rootX, &rootY, &x, &y, &mask) == True;
}

} // namespace kx::platform
