#pragma once
// Triangles that reach past the render target are cut to it before the GL sees them. A software rasteriser sends
// every batch that holds one vertex outside the target down its slow clipping path, a triangle at a time; a sprite
// half off the screen would cost a whole batch of sprites that. The cut keeps each visible pixel as it was: every
// attribute is interpolated along the cut edges, and pixel centres never lie on the target's border.

#include <cstdint>
#include <vector>

namespace kx::platform::gl {

// Where a vertex keeps what the cut interpolates: four floats of position first, then packed A8R8G8B8 colours,
// then floats of texture coordinates. Bytes past these are copied from a corner of the triangle.
struct ClipLayout {
    uint32_t stride = 0;
    uint32_t colours = 0;   // packed colours after the position
    uint32_t texFloats = 0; // floats after the colours
};

// The target in vertex coordinates: x in [left, right], y in [top, bottom].
struct ClipBounds {
    float left, top, right, bottom;
};

// Cuts a list of count / 3 triangles to bounds. Returns false, leaving out alone, when every vertex is inside;
// otherwise out holds the visible parts as a triangle list (empty when nothing is visible).
bool ClipTrianglesToBounds(const uint8_t* vertices, uint32_t count, const ClipLayout& layout, const ClipBounds& bounds,
                           std::vector<uint8_t>& out);

} // namespace kx::platform::gl
