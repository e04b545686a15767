#include "platform/TriangleClip.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kx::platform {

namespace {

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
        // Cut corners lie between two corners' colours, so each channel is already within 0 to 255.
        for (int k = 0; k < 4; ++k)
            packed |= std::min(uint32_t(c.colours[i][size_t(k)] + 0.5f), 255u) << (8 * k);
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
        const float da = sign * (a.position[axis] - limit);
        const float db = sign * (b.position[axis] - limit);
        if (da <= 0)
            out[size_t(n++)] = a;
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            Corner cut = Lerp(a, b, da / (da - db));
            cut.position[axis] = limit;
            out[size_t(n++)] = cut;
        }
    }
    return n;
}

bool Inside(const uint8_t* vertex, const ClipBounds& b)
{
    float xy[2];
    std::memcpy(xy, vertex, sizeof xy);
    return xy[0] >= b.left && xy[0] <= b.right && xy[1] >= b.top && xy[1] <= b.bottom;
}

// All three corners beyond one edge: nothing of the triangle shows.
bool OutsideOneEdge(const uint8_t* tri, size_t stride, const ClipBounds& b)
{
    float x[3], y[3];
    for (size_t i = 0; i < 3; ++i) {
        std::memcpy(&x[i], tri + i * stride, sizeof(float));
        std::memcpy(&y[i], tri + i * stride + sizeof(float), sizeof(float));
    }
    return (x[0] < b.left && x[1] < b.left && x[2] < b.left) || (x[0] > b.right && x[1] > b.right && x[2] > b.right) ||
           (y[0] < b.top && y[1] < b.top && y[2] < b.top) || (y[0] > b.bottom && y[1] > b.bottom && y[2] > b.bottom);
}

} // namespace

bool ClipTrianglesToBounds(const uint8_t* vertices, uint32_t count, const ClipLayout& layout, const ClipBounds& bounds,
                           std::vector<uint8_t>& out)
{
    count -= count % 3;
    const size_t stride = layout.stride;
    uint32_t first = 0;
    while (first < count && Inside(vertices + first * stride, bounds))
        ++first;
    if (first == count)
        return false;
    const ClipLayout use{layout.stride, std::min(layout.colours, kMaxColours),
                         std::min(layout.texFloats, kMaxTexFloats)};

    // Runs of whole triangles inside are copied as they are, in one piece each.
    out.clear();
    out.reserve(size_t(count) * stride + 64 * stride);
    uint32_t run = 0;
    for (uint32_t t = first - first % 3; t < count; t += 3) {
        const uint8_t* tri = vertices + size_t(t) * stride;
        if (Inside(tri, bounds) && Inside(tri + stride, bounds) && Inside(tri + 2 * stride, bounds))
            continue;
        out.insert(out.end(), vertices + size_t(run) * stride, tri);
        run = t + 3;
        if (OutsideOneEdge(tri, stride, bounds))
            continue;
        Polygon a, b;
        int n = 3;
        for (int i = 0; i < 3; ++i)
            a[size_t(i)] = Unpack(tri + size_t(i) * stride, use);
        n = ClipAgainst(a, n, b, 0, bounds.left, -1);
        n = ClipAgainst(b, n, a, 0, bounds.right, 1);
        n = ClipAgainst(a, n, b, 1, bounds.top, -1);
        n = ClipAgainst(b, n, a, 1, bounds.bottom, 1);
        // A fan over the visible part; bytes the layout does not name come from the triangle's first corner.
        for (int i = 1; i + 1 < n; ++i) {
            for (const int k : {0, i, i + 1}) {
                const size_t at = out.size();
                out.insert(out.end(), tri, tri + stride);
                Pack(a[size_t(k)], use, out.data() + at);
            }
        }
    }
    out.insert(out.end(), vertices + size_t(run) * stride, vertices + size_t(count) * stride);
    return true;
}

} // namespace kx::platform
