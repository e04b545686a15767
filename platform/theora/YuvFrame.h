#pragma once
// One decoded picture as three planes (luma, blue-difference, red-difference) and its visible region.

#include <cstdint>

namespace kx::platform {

struct YuvPlane {
    int width = 0;
    int height = 0;
    int stride = 0;
    const uint8_t* data = nullptr;
};

struct YuvFrame {
    YuvPlane planes[3];
    // The picture inside the coded frame, in luma samples.
    int picX = 0;
    int picY = 0;
    int width = 0;
    int height = 0;
};

} // namespace kx::platform
