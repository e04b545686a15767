/*
 * Cuts a triangle list to a convex region given as edges, interpolating everything the layout
 * names along each cut. ClipTriangles first looks for a vertex outside and gives up early when
 * there is none. Otherwise it walks the triangles: those fully inside are copied in runs, those
 * wholly beyond one edge are dropped, and the rest are unpacked to floats, cut by one edge after
 * another and packed again as a fan. Nothing is kept between calls.
 */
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

// Reads with memcpy, so the vertex needs no alignment. Colours and texture floats the layout lacks
// stay zero, which lets Lerp run over the full arrays.
Corner Unpack(const uint8_t* vertex, const ClipLayout& layout)
{
    Corner c{};
    std::memcpy(c.position.data(), vertex, sizeof c.position);
    const uint8_t* at = vertex + sizeof c.position;
    for (uint32_t i = 0; i < layout.colours; ++i, at += 4) {
        uint32_t packed = 0;
        std::memcpy(&packed, at, 4);
        // Channel k is byte k counted from the lowest: 0xFF804020 unpacks to 32, 64, 128, 255.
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
        // Adding 0.5 before the truncating cast rounds to nearest: 127.4 packs as 127 and 127.5 as
        // 128.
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

// A triangle cut by each edge gains at most one corner per edge.
using Polygon = std::array<Corner, 3 + kMaxClipEdges>;

// Negative inside, zero on the edge, positive outside. For the edge {1, 0, 10}, x = 14 gives 4. It
// is a true distance only if (a, b) has length one, but the callers need just signs and ratios.
float Side(const ClipEdge& e, float x, float y) { return e.a * x + e.b * y - e.c; }

// Keeps the part of the polygon inside the edge.
int ClipAgainst(const Polygon& in, int count, Polygon& out, const ClipEdge& e)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& a = in[size_t(i)];
        const Corner& b = in[size_t((i + 1) % count)];
        const float da = Side(e, a.position[0], a.position[1]);
        const float db = Side(e, b.position[0], b.position[1]);
        // A corner exactly on the edge is kept here, and the strict signs below add no cut for it,
        // so it is not doubled.
        if (da <= 0)
            out[size_t(n++)] = a;
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            // The signs differ, so the divisor is never zero: da = -6 and db = 2 cut at t = 0.75.
            // For an upright or level edge the coordinate is then set from the edge itself,
            // because interpolation could round it slightly off.
            Corner cut = Lerp(a, b, da / (da - db));
            if (e.b == 0)
                cut.position[0] = e.c / e.a;
            else if (e.a == 0)
                cut.position[1] = e.c / e.b;
            out[size_t(n++)] = cut;
        }
    }
    return n;
}

struct Point {
    float x, y;
};

Point At(const uint8_t* vertex)
{
    Point p;
    std::memcpy(&p, vertex, sizeof p);
    return p;
}

bool Inside(const uint8_t* vertex, const ClipEdge* edges, int edgeCount)
{
    const Point p = At(vertex);
    // The negated test makes a NaN coordinate count as outside. ClipAgainst then drops that
    // corner, as NaN passes none of its comparisons.
    for (int i = 0; i < edgeCount; ++i)
        if (!(Side(edges[i], p.x, p.y) <= 0))
            return false;
    return true;
}

// All three corners beyond one edge: nothing of the triangle shows.
bool OutsideOneEdge(const uint8_t* tri, size_t stride, const ClipEdge* edges, int edgeCount)
{
    // This is only a shortcut. A triangle can miss the region without lying beyond a single edge,
    // and then the cutting itself leaves no corners.
    const Point p[3] = {At(tri), At(tri + stride), At(tri + 2 * stride)};
    for (int i = 0; i < edgeCount; ++i) {
        const ClipEdge& e = edges[i];
        if (Side(e, p[0].x, p[0].y) > 0 && Side(e, p[1].x, p[1].y) > 0 && Side(e, p[2].x, p[2].y) > 0)
            return true;
    }
    return false;
}

} // namespace

bool ClipTriangles(const uint8_t* vertices, uint32_t count, const ClipLayout& layout, const ClipEdge* edges,
                   int edgeCount, std::vector<uint8_t>& out)
{
    // More edges than this could overflow Polygon, which has room for one extra corner per edge.
    edgeCount = std::clamp(edgeCount, 0, kMaxClipEdges);
    // A trailing incomplete triangle is ignored: 8 vertices count as 6.
    count -= count % 3;
    const size_t stride = layout.stride;
    uint32_t first = 0;
    while (first < count && Inside(vertices + first * stride, edges, edgeCount))
        ++first;
    if (first == count)
        return false;
    const ClipLayout use{layout.stride, std::min(layout.colours, kMaxColours),
                         std::min(layout.texFloats, kMaxTexFloats)};

    // Runs of whole triangles inside are copied as they are, in one piece each.
    out.clear();
    out.reserve(size_t(count) * stride + 64 * stride);
    uint32_t run = 0;
    // Starts at the triangle holding the first outside vertex: first = 7 gives t = 6. Everything
    // before it belongs to the pending run that begins at 0.
    for (uint32_t t = first - first % 3; t < count; t += 3) {
        const uint8_t* tri = vertices + size_t(t) * stride;
        if (Inside(tri, edges, edgeCount) && Inside(tri + stride, edges, edgeCount) &&
            Inside(tri + 2 * stride, edges, edgeCount))
            continue;
        // Writes out the inside triangles gathered since the last cut one; the next run starts
        // after this triangle.
        out.insert(out.end(), vertices + size_t(run) * stride, tri);
        run = t + 3;
        if (OutsideOneEdge(tri, stride, edges, edgeCount))
            continue;
        Polygon polygons[2];
        Polygon* from = &polygons[0];
        Polygon* to = &polygons[1];
        int n = 3;
        for (int i = 0; i < 3; ++i)
            (*from)[size_t(i)] = Unpack(tri + size_t(i) * stride, use);
        for (int e = 0; e < edgeCount && n > 0; ++e) {
            n = ClipAgainst(*from, n, *to, edges[e]);
            // After the swap, from holds the newest polygon, whichever buffer it is in.
            std::swap(from, to);
        }
        // A fan over the visible part; bytes the layout does not name come from the triangle's first corner.
        for (int i = 1; i + 1 < n; ++i) {
            // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4, in the original winding;
            // fewer than three give nothing.
            for (const int k : {0, i, i + 1}) {
                // Kept as an offset because the insert may move the buffer.
                const size_t at = out.size();
                out.insert(out.end(), tri, tri + stride);
                Pack((*from)[size_t(k)], use, out.data() + at);
            }
        }
    }
    // The last run has no cut triangle after it to write it out.
    out.insert(out.end(), vertices + size_t(run) * stride, vertices + size_t(count) * stride);
    return true;
}

} // namespace kx::platform
