#pragma once

namespace kx::graphics {

enum BlendModes : int {
    BlendNone = 1,     // source replaces the destination, alpha included
    BlendNormal = 2,   // alpha blending; the default
    BlendAdditive = 3, // source times its alpha added to the destination
};

} // namespace kx::graphics
