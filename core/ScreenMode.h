#pragma once
// The arithmetic of screen-mode changes: which listed display mode a full-screen request gets, and how a
// windowed request is fitted onto the screen.

#include <cstdint>
#include <vector>

namespace kx::core {

// A mode the renderer lists for the screen: its size and whether its colour is 32-bit. The device's own record of a
// mode, with its refresh rate and pixel format, is platform::DisplayMode.
struct ScreenMode {
    uint32_t width = 0;
    uint32_t height = 0;
    bool bpp32 = true;
    bool operator==(const ScreenMode&) const = default;
};

// The mode a full-screen request of width x height gets from the list: the first entry of that size (either
// orientation) with the requested colour flag; else, when the size is listed only with the other flag, the
// size with the inverted flag; else the first entry whole. An empty list keeps the request.
ScreenMode MatchFullScreenMode(const std::vector<ScreenMode>& modes, uint32_t width, uint32_t height, bool bpp32);

struct WindowFitInput {
    uint32_t width = 0; // requested client size
    uint32_t height = 0;
    int32_t outerWidth = 0; // the same grown by the frame of a windowed window
    int32_t outerHeight = 0;
    float dpiX = 96.0f;
    float dpiY = 96.0f;
    int32_t workWidth = 0; // desktop area not covered by panels
    int32_t workHeight = 0;
    float designAspect = 0.0f; // source width / source height; 0 when unknown
};

// The client size for a windowed mode: scaled by the screen's dots per inch, and when the framed window
// would not fit the work area, shrunk by the frame and a 15-pixel margin and then to the design aspect.
void FitWindowedSize(const WindowFitInput& input, uint32_t& width, uint32_t& height);

} // namespace kx::core
