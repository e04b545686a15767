#pragma once
// Triangles cut to a convex region, every attribute (colours, texture coordinates) interpolated along the cut, so
// each visible pixel comes out as it would uncut. The GL device cuts what reaches past the render target: a software
// rasteriser sends every batch holding one vertex outside it down a slow clipping path, a triangle at a time. The
// renderer cuts to its clip region, a rectangle or any convex polygon.

#include <array>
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

// One edge of a convex region: the region keeps a * x + b * y <= c. Cut corners of an edge with a or b zero lie
// exactly on it.
struct ClipEdge {
    float a, b, c;
};
inline constexpr int kMaxClipEdges = 12;

// Cuts a list of count / 3 triangles to the region inside every edge (at most kMaxClipEdges). Returns false, leaving
// out alone, when every vertex is inside; otherwise out holds the visible parts as a triangle list (empty when
// nothing is visible).
bool ClipTriangles(const uint8_t* vertices, uint32_t count, const ClipLayout& layout, const ClipEdge* edges,
                   int edgeCount, std::vector<uint8_t>& out);

// The rectangle in vertex coordinates: x in [left, right], y in [top, bottom].
struct ClipBounds {
    float left, top, right, bottom;
};

// The four edges of the rectangle.
inline std::array<ClipEdge, 4> EdgesOf(const ClipBounds& b)
{
    return {{{-1, 0, -b.left}, {1, 0, b.right}, {0, -1, -b.top}, {0, 1, b.bottom}}};
}

inline bool ClipTrianglesToBounds(const uint8_t* vertices, uint32_t count, const ClipLayout& layout,
                                  const ClipBounds& bounds, std::vector<uint8_t>& out)
{
    const std::array<ClipEdge, 4> edges = EdgesOf(bounds);
    return ClipTriangles(vertices, count, layout, edges.data(), int(edges.size()), out);
}

} // namespace kx::platform
