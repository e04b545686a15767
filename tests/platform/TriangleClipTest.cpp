// Triangles cut to the render target before the GL sees them.

#include "platform/TriangleClip.h"
#include "platform/DeviceTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace kx::platform;

namespace {

const ClipLayout kLayout{sizeof(ScreenVertex), 2, 2};
// Spans 64 by 48 units, shifted by half a unit so that whole-number coordinates fall in the middle
// of a pixel.
const ClipBounds kBounds{-0.5f, -0.5f, 63.5f, 47.5f};

const uint8_t* Bytes(const std::vector<ScreenVertex>& v) { return reinterpret_cast<const uint8_t*>(v.data()); }

// Copies the bytes into real vertices instead of casting the pointer, so the alignment of the byte
// buffer does not matter. An empty buffer gives an empty list and skips memcpy, since data() may
// then be null.
std::vector<ScreenVertex> Vertices(const std::vector<uint8_t>& bytes)
{
    std::vector<ScreenVertex> v(bytes.size() / sizeof(ScreenVertex));
    if (!v.empty())
        std::memcpy(v.data(), bytes.data(), v.size() * sizeof(ScreenVertex));
    return v;
}

// Takes the sign of the cross product against each edge; the point is inside when no two signs
// disagree, so either winding works. A zero counts as inside, which means a point on an edge
// shared by two triangles belongs to both.
bool InTriangle(float x, float y, const ScreenVertex* t)
{
    auto side = [&](const ScreenVertex& a, const ScreenVertex& b) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const float d0 = side(t[0], t[1]), d1 = side(t[1], t[2]), d2 = side(t[2], t[0]);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

} // namespace

TEST(TriangleClipTest, LeavesADrawAloneWhenEveryVertexIsInside)
{
    // The corners lie exactly on the left, top, right and bottom bounds, so touching a bound must
    // count as inside.
    const std::vector<ScreenVertex> v = {
        {-0.5f, -0.5f, 0, 1, 1, 0, 0, 0}, {63.5f, 0, 0, 1, 2, 0, 1, 0}, {10, 47.5f, 0, 1, 3, 0, 0, 1}};
    // The 42 is a marker: it shows that the output is left untouched, not cleared, when the call
    // returns false.
    std::vector<uint8_t> out = {42};
    EXPECT_FALSE(ClipTrianglesToBounds(Bytes(v), 3, kLayout, kBounds, out));
    EXPECT_EQ(out, std::vector<uint8_t>{42});
}

// Each case is cut; what is left covers exactly the part of the triangle inside the target (sampled on a grid
// finer than a pixel), every corner inside the target, with the attributes the triangle has there.
TEST(TriangleClipTest, KeepsExactlyThePartInsideWithItsAttributes)
{
    struct Case {
        const char* name;
        ScreenVertex t[3];
    };
    const Case cases[] = {
        {"over the left edge",
         {{-20, 10, 0, 1, 0xFF000000, 7, 0, 0},
          {30, 5, 0, 1, 0xFF0000FF, 7, 1, 0},
          {10, 40, 0, 1, 0x80FF0000, 7, 0, 1}}},
        {"over a corner",
         {{50, 30, 0, 1, 0xFFFFFFFF, 7, 0, 0},
          {90, 40, 0, 1, 0xFFFFFFFF, 7, 1, 0},
          {60, 80, 0, 1, 0xFFFFFFFF, 7, 0, 1}}},
        {"past all four edges",
         {{-200, -150, 0, 1, 0x10203040, 7, 0, 0},
          {300, -100, 0, 1, 0x50607080, 7, 1, 0},
          {10, 400, 0, 1, 0x90A0B0C0, 7, 0, 1}}},
        {"wholly outside",
         {{-30, -40, 0, 1, 0xFFFFFFFF, 7, 0, 0}, {-10, -40, 0, 1, 0xFFFFFFFF, 7, 1, 0}, {-20, -5, 0, 1, 0, 7, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ScreenVertex> in(c.t, c.t + 3);
        std::vector<uint8_t> bytes;
        // True is expected even for the triangle wholly outside, because the draw still differs
        // from its input.
        ASSERT_TRUE(ClipTrianglesToBounds(Bytes(in), 3, kLayout, kBounds, bytes));
        const std::vector<ScreenVertex> out = Vertices(bytes);
        ASSERT_EQ(out.size() % 3, 0u);

        // The texture coordinates of this triangle are its barycentric weights of corners 1 and 2.
        const ScreenVertex* t = c.t;
        // Twice the signed area. Its sign cancels in the divisions below, so the weights hold for
        // both windings. The first case gives 50 * 30 - 30 * -5 = 1650.
        const float area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        for (const ScreenVertex& o : out) {
            EXPECT_GE(o.x, kBounds.left);
            EXPECT_LE(o.x, kBounds.right);
            EXPECT_GE(o.y, kBounds.top);
            EXPECT_LE(o.y, kBounds.bottom);
            // In the first case the edge from corner 0 to corner 1 meets x = -0.5 at y = 8.05.
            // There w1 = (19.5 * 30 + 30 * 1.95) / 1650 = 0.39 and w2 = 0, so u must be 0.39 and v
            // 0.
            const float w1 = ((o.x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (o.y - t[0].y)) / area;
            const float w2 = ((t[1].x - t[0].x) * (o.y - t[0].y) - (o.x - t[0].x) * (t[1].y - t[0].y)) / area;
            EXPECT_NEAR(o.u, w1, 1e-4);
            EXPECT_NEAR(o.v, w2, 1e-4);
            // Each byte of the packed colour is checked by itself, lowest first. At the point
            // above the lowest byte should be 255 * 0.39 = 99.45, so a stored 99 passes.
            for (int k = 0; k < 4; ++k) {
                const auto channel = [k](uint32_t c) { return float(c >> (8 * k) & 0xFF); };
                const float want =
                    channel(t[0].diffuse) * (1 - w1 - w2) + channel(t[1].diffuse) * w1 + channel(t[2].diffuse) * w2;
                // Rounding to the nearest whole value is off by at most 0.5; the small extra
                // allows for float error.
                EXPECT_NEAR(channel(o.diffuse), want, 0.5f + 1e-3f);
            }
            EXPECT_EQ(o.specular, 7u);
        }
        // Four samples per unit each way, starting an eighth inside the bounds, so that no sample
        // falls on the border itself.
        for (float y = kBounds.top + 0.125f; y < kBounds.bottom; y += 0.25f)
            for (float x = kBounds.left + 0.125f; x < kBounds.right; x += 0.25f) {
                int covering = 0;
                for (size_t i = 0; i < out.size(); i += 3)
                    covering += InTriangle(x, y, &out[i]) ? 1 : 0;
                // Inside the source triangle one cover or more will do, because samples on a
                // shared edge are counted twice. Outside it a single cover is a failure.
                if (InTriangle(x, y, t) ? covering == 0 : covering != 0)
                    ADD_FAILURE() << "(" << x << ", " << y << ") covered " << covering << " times";
            }
    }
}

// Triangles inside before and after one that is cut keep their place in the list; a vertex that is not a number
// never lands in what is drawn.
TEST(TriangleClipTest, KeepsTheOrderOfTheDrawAndDropsWhatIsNotANumber)
{
    const float nan = std::nanf("");
    // Four triangles, told apart by diffuse: 1 and 4 lie inside, 2 crosses the left bound at x =
    // -5, and 3 has a corner whose x is not a number.
    const std::vector<ScreenVertex> in = {
        {1, 1, 0, 1, 1, 0, 0, 0},   {5, 1, 0, 1, 1, 0, 0, 0},   {1, 5, 0, 1, 1, 0, 0, 0},   {-5, 10, 0, 1, 2, 0, 0, 0},
        {20, 10, 0, 1, 2, 0, 0, 0}, {5, 20, 0, 1, 2, 0, 0, 0},  {nan, 1, 0, 1, 3, 0, 0, 0}, {5, 1, 0, 1, 3, 0, 0, 0},
        {1, 5, 0, 1, 3, 0, 0, 0},   {30, 30, 0, 1, 4, 0, 0, 0}, {35, 30, 0, 1, 4, 0, 0, 0}, {30, 35, 0, 1, 4, 0, 0, 0},
    };
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ClipTrianglesToBounds(Bytes(in), uint32_t(in.size()), kLayout, kBounds, bytes));
    std::vector<uint32_t> order;
    for (const ScreenVertex& v : Vertices(bytes)) {
        EXPECT_FALSE(std::isnan(v.x));
        // Cutting may turn one triangle into several, so runs of equal diffuse count once. A
        // triangle moved out of place would change the sequence or make a value appear twice.
        if (order.empty() || order.back() != v.diffuse)
            order.push_back(v.diffuse);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 4}));
}
