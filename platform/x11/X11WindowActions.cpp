#include "platform/x11/X11WindowActions.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace kx::platform {

namespace {

// The Motif hints' fields and bits (MwmUtil.h).
enum : long { HintFunctions = 1, HintDecorations = 2 };
enum : long { FunctionMove = 4, FunctionMinimise = 8, FunctionClose = 32 };
enum : long { DecorationBorder = 2, DecorationTitle = 8, DecorationMenu = 16, DecorationMinimise = 32 };

} // namespace

void OfferFixedSizeActions(void* display, unsigned long window)
{
    if (!display || !window)
        return;
    auto* x = static_cast<Display*>(display);
    const Atom hints = XInternAtom(x, "_MOTIF_WM_HINTS", False);
    // flags, functions, decorations, input mode, status: 32-bit items, given as longs to Xlib.
    const long value[5] = {HintFunctions | HintDecorations, FunctionMove | FunctionMinimise | FunctionClose,
                           DecorationBorder | DecorationTitle | DecorationMenu | DecorationMinimise, 0, 0};
    XChangeProperty(x, window, hints, hints, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(value), 5);
    XFlush(x);
}

} // namespace kx::platform
