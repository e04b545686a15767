#pragma once
// The display the environment names for the game's window and its boxes: X11's DISPLAY first, then Wayland's.
// Everything that asks whether there is a screen to show something on asks here, so the answers agree.

#include <cstdlib>
#include <string>

namespace kx::platform {

// "\":0\" (DISPLAY)" or "\"wayland-0\" (WAYLAND_DISPLAY)", for messages; empty where neither names one.
inline std::string NamedDisplay()
{
    if (const char* x11 = std::getenv("DISPLAY"); x11 && *x11)
        return std::string("\"") + x11 + "\" (DISPLAY)";
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        return std::string("\"") + wayland + "\" (WAYLAND_DISPLAY)";
    return {};
}

inline bool HasNamedDisplay() { return !NamedDisplay().empty(); }

} // namespace kx::platform
