#pragma once
// The mapping of the design (source) resolution onto the back buffer: a scale and, when the aspect is kept,
// an offset that centres the picture between two bars.

#include "core/misc/Vector.h"

#include <cstdint>

namespace kx::graphics {

struct Letterbox {
    misc::Vector<float> Scale{1.0f, 1.0f};
    misc::Vector<float> Offset{0.0f, 0.0f};
};

Letterbox ComputeLetterbox(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t width, uint32_t height,
                           bool keepAspect);

} // namespace kx::graphics
