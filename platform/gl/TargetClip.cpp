/*
 * Cuts a triangle list to a rectangle, one edge after another. A scan for the first vertex outside
 * comes first, so a list that lies wholly inside costs no copying. Otherwise triangles inside are
 * copied byte for byte, and the rest are unpacked to floats, passed through the four edges and
 * packed again as a fan of triangles.
 */
#include "platform/gl/TargetClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kx::platform::gl {

namespace {

// These size the arrays in Corner, so the caller's layout is clamped to them before any unpacking.
constexpr uint32_t kMaxColours = 2;
constexpr uint32_t kMaxTexFloats = 2;

// One vertex unpacked for interpolation.
struct Corner {
    std::array<float, 4> position;
    std::array<std::array<float, 4>, kMaxColours> colours;
    std::array<float, kMaxTexFloats> tex;
};

Corner Unpack(const uint8_t* vertex, const ClipLayout& layout)
{
    Corner c{};
    std::memcpy(c.position.data(), vertex, sizeof c.position);
    const uint8_t* at = vertex + sizeof c.position;
    for (uint32_t i = 0; i < layout.colours; ++i, at += 4) {
        uint32_t packed = 0;
        std::memcpy(&packed, at, 4);
        // Channels are split by byte position, lowest first; their meaning does not matter as long
        // as Pack joins them in the same order.
        for (int k = 0; k < 4; ++k)
            c.colours[i][size_t(k)] = float(packed >> (8 * k) & 0xFF);
    }
    std::memcpy(c.tex.data(), at, layout.texFloats * sizeof(float));
    return c;
}

void Pack(const Corner& c, const ClipLayout& layout, uint8_t* vertex)
{
    std::memcpy(vertex, c.position.data(), sizeof c.position);
    uint8_t* at = vertex + sizeof c.position;
    for (uint32_t i = 0; i < layout.colours; ++i, at += 4) {
        uint32_t packed = 0;
        // Rounding and clamping keep a channel from spilling into its neighbour: 127.5 becomes
        // 128, and 255.6 stays 255.
        for (int k = 0; k < 4; ++k)
            packed |= uint32_t(std::clamp(std::lround(c.colours[i][size_t(k)]), 0L, 255L)) << (8 * k);
        std::memcpy(at, &packed, 4);
    }
    std::memcpy(at, c.tex.data(), layout.texFloats * sizeof(float));
}

Corner Lerp(const Corner& a, const Corner& b, float t)
{
    Corner r;
    for (size_t k = 0; k < 4; ++k)
        r.position[k] = a.position[k] + (b.position[k] - a.position[k]) * t;
    for (size_t i = 0; i < kMaxColours; ++i)
        for (size_t k = 0; k < 4; ++k)
            r.colours[i][k] = a.colours[i][k] + (b.colours[i][k] - a.colours[i][k]) * t;
    for (size_t k = 0; k < kMaxTexFloats; ++k)
        r.tex[k] = a.tex[k] + (b.tex[k] - a.tex[k]) * t;
    return r;
}

// A triangle clipped by four half-planes has at most seven corners.
using Polygon = std::array<Corner, 8>;

// Keeps the part of poly where sign * (coordinate axis - limit) <= 0; cut corners lie exactly on the limit.
int ClipAgainst(const Polygon& in, int count, Polygon& out, size_t axis, float limit, float sign)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& a = in[size_t(i)];
        const Corner& b = in[size_t((i + 1) % count)];
        // Positive means outside. For a right edge at 640, x = 600 and x = 680 give -40 and 40, so
        // the cut lies at -40 / -80 = 0.5.
        const float da = sign * (a.position[axis] - limit);
        const float db = sign * (b.position[axis] - limit);
        if (da <= 0)
            out[size_t(n++)] = a;
        // Both tests are strict: a corner exactly on the limit is already kept above and must not
        // be added again as a cut.
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            Corner cut = Lerp(a, b, da / (da - db));
            // Interpolation may round to a value just past the edge, so the coordinate is set
            // outright.
            cut.position[axis] = limit;
            out[size_t(n++)] = cut;
        }
    }
    return n;
}

// The border counts as inside, while a NaN coordinate fails the comparisons and counts as outside.
bool Inside(const uint8_t* vertex, const ClipBounds& b)
{
    float xy[2];
    std::memcpy(xy, vertex, sizeof xy);
    return xy[0] >= b.left && xy[0] <= b.right && xy[1] >= b.top && xy[1] <= b.bottom;
}

} // namespace

bool ClipTrianglesToBounds(const uint8_t* vertices, uint32_t count, const ClipLayout& layout, const ClipBounds& bounds,
                           std::vector<uint8_t>& out)
{
    // One or two vertices left over after the last whole triangle are ignored.
    count -= count % 3;
    const size_t stride = layout.stride;
    uint32_t first = 0;
    while (first < count && Inside(vertices + first * stride, bounds))
        ++first;
    if (first == count)
        return false;
    const ClipLayout use{layout.stride, std::min(layout.colours, kMaxColours),
                         std::min(layout.texFloats, kMaxTexFloats)};

    // Whole triangles before the first vertex outside are copied as they are.
    const uint32_t kept = first - first % 3;
    // The vertices must not lie in out itself, since its storage is rewritten here. With the first
    // outside vertex at index 7, kept is 6: two triangles.
    out.assign(vertices, vertices + kept * stride);
    for (uint32_t t = kept; t < count; t += 3) {
        const uint8_t* tri = vertices + size_t(t) * stride;
        if (Inside(tri, bounds) && Inside(tri + stride, bounds) && Inside(tri + 2 * stride, bounds)) {
            out.insert(out.end(), tri, tri + 3 * stride);
            continue;
        }
        Polygon a, b;
        int n = 3;
        for (int i = 0; i < 3; ++i)
            a[size_t(i)] = Unpack(tri + size_t(i) * stride, use);
        // The polygon moves between the two buffers, and after four passes the result is back in
        // a, where the fan reads it. A count of 0 simply passes through.
        n = ClipAgainst(a, n, b, 0, bounds.left, -1);
        n = ClipAgainst(b, n, a, 0, bounds.right, 1);
        n = ClipAgainst(a, n, b, 1, bounds.top, -1);
        n = ClipAgainst(b, n, a, 1, bounds.bottom, 1);
        // A fan over the visible part; bytes the layout does not name come from the triangle's first corner.
        for (int i = 1; i + 1 < n; ++i) {
            // Five corners give (0,1,2), (0,2,3) and (0,3,4), which keeps the winding; fewer than
            // three give nothing.
            for (const int k : {0, i, i + 1}) {
                // An offset, not a pointer, because the insert may move the storage.
                const size_t at = out.size();
                out.insert(out.end(), tri, tri + stride);
                Pack(a[size_t(k)], use, out.data() + at);
            }
        }
    }
    return true;
}

} // namespace kx::platform::gl
