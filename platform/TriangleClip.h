#pragma once
// Triangles cut to an axis-aligned rectangle, every attribute (colours, texture coordinates) interpolated along the
// cut, so each visible pixel comes out as it would uncut. The GL device cuts what reaches past the render target: a
// software rasteriser sends every batch holding one vertex outside it down a slow clipping path, a triangle at a
// time. The renderer cuts to a rectangular clip region.

#include <cstdint>
#include <vector>

namespace kx::platform {

// Where a vertex keeps what the cut interpolates: four floats of position first, then packed A8R8G8B8 colours,
// then floats of texture coordinates. Bytes past these are copied from a corner of the triangle.
struct ClipLayout {
    uint32_t stride = 0;
    uint32_t colours = 0;   // packed colours after the position
    uint32_t texFloats = 0; // floats after the colours
};

// The rectangle in vertex coordinates: x in [left, right], y in [top, bottom].
struct ClipBounds {
    float left, top, right, bottom;
};

// Cuts a list of count / 3 triangles to bounds. Returns false, leaving out alone, when every vertex is inside;
// otherwise out holds the visible parts as a triangle list (empty when nothing is visible).
bool ClipTrianglesToBounds(const uint8_t* vertices, uint32_t count, const ClipLayout& layout, const ClipBounds& bounds,
                           std::vector<uint8_t>& out);

} // namespace kx::platform
