// What the renderer's drawing operations put on screen, read back from a real OpenGL window.

#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "tests/support/GLRendererHost.h"
#include "tests/support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

using namespace kx;
using namespace kx::graphics;
using misc::Rect;

// Used for both the window edge and the source resolution, so one design unit is one pixel and the
// coordinates in the tests can be read back directly.
constexpr int kSize = 128;

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult Is(uint32_t pixel, Rgb want, int tolerance = 3)
{
    // Takes A8R8G8B8 and drops the alpha byte, so 0xFF808080 becomes (128, 128, 128). The channels
    // are signed ints because the differences below can be negative.
    const Rgb got{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
    // The tolerance applies per channel and is inclusive: with the default 3, 125 to 131 all pass
    // for a wanted 128, which leaves room for rounding in blending.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") wanted ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// Gives each test its own window, host and renderer with a scene already open: SetUp begins it and
// TearDown ends it. A test therefore draws at once and reads the result through Pixel(), without
// Begin or End calls of its own.
class RendererPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window comes first because the host is built on it, and the renderer needs its host
        // before InitWindow. If an ASSERT here fails, gtest skips the test body but still runs
        // TearDown.
        window = std::make_unique<test::CGLTestWindow>(kSize, kSize);
        ASSERT_TRUE(window->Ready()) << window->Error();
        host = std::make_unique<test::CGLRendererHost>(window->Window());
        renderer = std::make_unique<CRenderer>();
        renderer->SetHost(host.get());
        renderer->SetSourceResolution(kSize, kSize);
        ASSERT_TRUE(renderer->InitWindow(false, true, kSize, kSize));
        ASSERT_TRUE(renderer->BeginScene());
    }
    void TearDown() override
    {
        // The renderer is still null when SetUp stopped at the window check, so it is tested
        // before use.
        if (renderer && renderer->IsDeviceLost() == false) {
            renderer->EndScene();
        }
        // Goes from user to used: textures were built on raw surface pointers, surfaces hold
        // device textures made by the window, and the renderer draws into that window.
        textures.clear();
        surfaces.clear();
        renderer.reset();
        window.reset();
    }

    // A texture of w x h pixels given row by row (A8R8G8B8).
    const CTexture* Texture(int w, int h, const std::vector<uint32_t>& pixels)
    {
        // pixels must hold w * h entries, since only its bare pointer is passed on. The byte count
        // is four per pixel, 4096 for a 32 x 32 texture.
        auto surface = std::make_unique<CSurface>(uint16_t(w), uint16_t(h), 0);
        surface->AttachDeviceTexture(window->MakeTexture(w, h, pixels.data()), uint32_t(w * h * 4));
        // The fixture owns both objects. Moving the surface's unique_ptr into the vector does not
        // move the surface itself, so the pointer given to the texture stays good, as does the
        // returned one until TearDown.
        textures.push_back(std::make_unique<CTexture>(surface.get(), 0, 0));
        surfaces.push_back(std::move(surface));
        return textures.back().get();
    }

    // Reads one pixel of the current picture. Each call flushes what is still batched and fetches
    // the back buffer anew, so drawing and checking can alternate within a test. x and y must not
    // be negative.
    uint32_t Pixel(int x, int y)
    {
        renderer->FlushBatch();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        // The empty rectangle asks for the whole back buffer. The failure value reads as (173,
        // 190, 239), which matches no colour wanted in these tests, so a failed grab fails the
        // check, even one for black.
        if (!renderer->GrabBackBuffer(pixels, w, h, Rect<int>(0, 0, 0, 0)) || x >= w || y >= h) {
            return 0xDEADBEEF;
        }
        return pixels[size_t(y) * w + x];
    }

    std::unique_ptr<test::CGLTestWindow> window;
    std::unique_ptr<test::CGLRendererHost> host;
    std::unique_ptr<CRenderer> renderer;
    std::vector<std::unique_ptr<CSurface>> surfaces;
    std::vector<std::unique_ptr<CTexture>> textures;
};

TEST_F(RendererPixelTest, OutlineAndFilledRectanglesAndLines)
{
    // Color() is opaque white, and the four-argument form takes alpha first. The outline runs from
    // (10, 10) to (50, 30).
    renderer->RenderRect({10, 10, 40, 20}, Color());
    renderer->RenderFilledPoly4(misc::Poly4FromRect({60, 10, 40, 20}), Color(255, 255, 0, 0));
    renderer->RenderLine({10, 50}, {50, 50}, Color(255, 0, 255, 0));

    // A line on a pixel edge may light either neighbour; one of them must be lit.
    EXPECT_TRUE(Is(Pixel(10, 20), kWhite) || Is(Pixel(9, 20), kWhite));  // left side
    EXPECT_TRUE(Is(Pixel(50, 20), kWhite) || Is(Pixel(49, 20), kWhite)); // right side
    EXPECT_TRUE(Is(Pixel(30, 10), kWhite) || Is(Pixel(30, 9), kWhite));  // top side
    EXPECT_TRUE(Is(Pixel(30, 30), kWhite) || Is(Pixel(30, 29), kWhite)); // bottom side
    EXPECT_TRUE(Is(Pixel(30, 20), kBlack));                              // an outline only

    // The fill covers columns 60 to 99 and rows 10 to 29: the left and top edges belong to it, the
    // right and bottom ones do not. Pixels on both sides of its borders are checked.
    EXPECT_TRUE(Is(Pixel(60, 10), kRed));
    EXPECT_TRUE(Is(Pixel(99, 29), kRed));
    EXPECT_TRUE(Is(Pixel(100, 20), kBlack));
    EXPECT_TRUE(Is(Pixel(80, 30), kBlack));
    EXPECT_TRUE(Is(Pixel(59, 20), kBlack));

    // Both results convert to bool, so != is an exclusive or: it fails when neither row is lit and
    // also when both are.
    EXPECT_TRUE(Is(Pixel(30, 50), kGreen) != Is(Pixel(30, 49), kGreen)); // one row, not two
    EXPECT_TRUE(Is(Pixel(30, 51), kBlack));
    EXPECT_TRUE(Is(Pixel(30, 48), kBlack));
}

TEST_F(RendererPixelTest, ColoursAreModulatedAndBlended)
{
    // Current and drawing colour are multiplied per channel: red 128 * 255 / 255 stays 128 in the
    // first square.
    renderer->SetColor(Color(255, 128, 255, 255));
    renderer->RenderFilledPoly4(misc::Poly4FromRect({0, 0, 20, 20}), Color());
    renderer->SetColor(Color(128, 255, 255, 255)); // half transparent over black
    renderer->RenderFilledPoly4(misc::Poly4FromRect({20, 0, 20, 20}), Color(255, 0, 0, 255));
    // Back to opaque white, otherwise the half alpha would also darken the textured square below.
    renderer->SetColor(Color());
    // A single texel gives the same sample over the whole 20 x 20 square. Grey 128 times red 255
    // gives the expected (128, 0, 0).
    const CTexture* grey = Texture(1, 1, {0xFF808080u});
    renderer->RenderTexture(grey, Rect<float>(40, 0, 20, 20), 0u, Color(255, 255, 0, 0));

    EXPECT_TRUE(Is(Pixel(10, 10), {128, 255, 255}));
    EXPECT_TRUE(Is(Pixel(30, 10), {0, 0, 128}));
    EXPECT_TRUE(Is(Pixel(50, 10), {128, 0, 0}));
}

TEST_F(RendererPixelTest, TexturedQuadRotatedAboutItsCentre)
{
    // 32 x 32 texture in four quadrants: red, green / blue, white.
    std::vector<uint32_t> texels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            texels[y * 32 + x] = y < 16 ? (x < 16 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 16 ? 0xFF0000FFu : 0xFFFFFFFFu);
        }
    }
    const CTexture* t = Texture(32, 32, texels);
    // A quarter turn (clockwise on screen) about the texture's centre, placed at (64, 64).
    renderer->ApplyMatrix(misc::MatrixTranslation(64, 64));
    // The matrix applied last acts on a point first: shift the centre to the origin, turn, then
    // move to (64, 64). Texel (8, 8) goes to (-8, -8), turns to (8, -8) and lands on (72, 56).
    // Another order would swing the square about the wrong point.
    renderer->ApplyMatrix(misc::MatrixRotation(std::numbers::pi_v<float> / 2));
    renderer->ApplyMatrix(misc::MatrixTranslation(-16, -16));
    renderer->RenderTexture(t, 0, 0, 0u, Color());

    // The four samples lie in the middle of their quadrants, 8 pixels from the centre on each
    // axis, well away from the colour borders.
    EXPECT_TRUE(Is(Pixel(72, 56), kRed));   // top-left quadrant now top-right
    EXPECT_TRUE(Is(Pixel(72, 72), kGreen)); // top-right now bottom-right
    EXPECT_TRUE(Is(Pixel(56, 72), kWhite)); // bottom-right now bottom-left
    EXPECT_TRUE(Is(Pixel(56, 56), kBlue));  // bottom-left now top-left
    EXPECT_TRUE(Is(Pixel(64, 46), kBlack)); // outside the 32 x 32 square
}

TEST_F(RendererPixelTest, TexturedQuadrilateralThroughItsCorners)
{
    std::vector<uint32_t> texels(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            texels[y * 32 + x] = y < 16 ? (x < 16 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 16 ? 0xFF0000FFu : 0xFFFFFFFFu);
        }
    }
    const CTexture* t = Texture(32, 32, texels);
    misc::Poly<4> diamond;
    // The points follow the texture's corners clockwise from its top left. Pixel (64, 40) is then
    // a fifth of the way along both texture axes, about texel (6, 6), which is red.
    diamond.Points[0] = {64, 24};  // top-left corner of the texture
    diamond.Points[1] = {104, 64}; // top-right
    diamond.Points[2] = {64, 104}; // bottom-right
    diamond.Points[3] = {24, 64};  // bottom-left
    renderer->RenderTexture(t, diamond, 0u, Color());
    EXPECT_TRUE(Is(Pixel(64, 40), kRed));
    EXPECT_TRUE(Is(Pixel(88, 64), kGreen));
    EXPECT_TRUE(Is(Pixel(64, 88), kWhite));
    EXPECT_TRUE(Is(Pixel(40, 64), kBlue));
    EXPECT_TRUE(Is(Pixel(30, 30), kBlack));
}

TEST_F(RendererPixelTest, RectangleClipAndRotatedClipRegion)
{
    // Saving the state first lets PopState drop the clip again; the second half of the test needs
    // to start without it.
    renderer->PushState();
    renderer->SetClipPoly(misc::Poly4FromRect({20, 20, 40, 40}));
    renderer->RenderFilledPoly4(misc::Poly4FromRect({0, 0, kSize, 64}), Color());
    renderer->PopState();
    EXPECT_TRUE(Is(Pixel(20, 20), kWhite));
    EXPECT_TRUE(Is(Pixel(59, 59), kWhite));
    EXPECT_TRUE(Is(Pixel(19, 30), kBlack));
    EXPECT_TRUE(Is(Pixel(60, 30), kBlack));
    EXPECT_TRUE(Is(Pixel(30, 60), kBlack));

    // A 60 x 60 square turned 45 degrees about (64, 96): a diamond reaching 42 pixels from its centre.
    renderer->PushState();
    renderer->ApplyMatrix(misc::MatrixTranslation(64, 96));
    renderer->ApplyMatrix(misc::MatrixRotation(std::numbers::pi_v<float> / 4));
    renderer->ApplyMatrix(misc::MatrixTranslation(-30, -30));
    // The region is transformed by the matrix in force at this call, so the three ApplyMatrix
    // calls have to come before it.
    renderer->SetClipPoly(misc::Poly4FromRect({0, 0, 60, 60}));
    renderer->PopMatrix(); // the clip stays; draw in screen coordinates
    // Replaces the matrix level just popped, so that PopState below finds the pushes and pops
    // balanced.
    renderer->PushMatrix();
    renderer->RenderFilledPoly4(misc::Poly4FromRect({0, 64, kSize, 64}), Color(255, 0, 0, 255));
    renderer->PopState();
    EXPECT_TRUE(Is(Pixel(64, 96), kBlue));
    // An unturned square would reach only 30 pixels to the side, so a lit pixel at 36 shows that
    // the clip really was rotated.
    EXPECT_TRUE(Is(Pixel(64 + 36, 96), kBlue));
    EXPECT_TRUE(Is(Pixel(64, 96 + 20), kBlue));
    EXPECT_TRUE(Is(Pixel(64 + 20, 96 + 20), kBlue));  // |dx| + |dy| = 40 < 42
    EXPECT_TRUE(Is(Pixel(64 + 25, 96 + 25), kBlack)); // 50: outside, though inside the bounding square
    EXPECT_TRUE(Is(Pixel(64 - 46, 96), kBlack));
}

TEST_F(RendererPixelTest, NinePartBoxKeepsCornersAndTilesEdgesAndCentre)
{
    // A 30 x 30 frame of 10 x 10 cells: red corners, green edges, blue centre.
    std::vector<uint32_t> texels(30 * 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Counts the axes on which the texel lies outside the middle third: (5, 5) gives 2 and
            // is a corner, (15, 5) gives 1 and is an edge, (15, 15) gives 0 and is the centre.
            const int edges = (x / 10 == 1 ? 0 : 1) + (y / 10 == 1 ? 0 : 1);
            texels[y * 30 + x] = edges == 2 ? 0xFFFF0000u : edges == 1 ? 0xFF00FF00u : 0xFF0000FFu;
        }
    }
    // The box covers columns 10 to 109 and rows 10 to 79. Its corners keep 10 x 10 pixels, leaving
    // 80 x 50 between them, or 8 by 5 whole tiles.
    renderer->RenderTextureBox(Texture(30, 30, texels), Rect<float>(10, 10, 100, 70), 0u, Color());
    for (const auto& [x, y] : {std::pair{15, 15}, {105, 15}, {15, 75}, {105, 75}}) {
        EXPECT_TRUE(Is(Pixel(x, y), kRed)) << x << "," << y;
    }
    // (25, 15) and (95, 15) sit in the first and last tile of the top edge, next to the corners,
    // where a stretched corner would show red.
    for (const auto& [x, y] : {std::pair{25, 15}, {95, 15}, {60, 75}, {15, 45}, {105, 30}}) {
        EXPECT_TRUE(Is(Pixel(x, y), kGreen)) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{25, 25}, {60, 45}, {95, 65}}) {
        EXPECT_TRUE(Is(Pixel(x, y), kBlue)) << x << "," << y;
    }
    EXPECT_TRUE(Is(Pixel(111, 45), kBlack));
    EXPECT_TRUE(Is(Pixel(60, 81), kBlack));
}

TEST_F(RendererPixelTest, DesignCoordinatesAreLetterboxedOntoTheWindow)
{
    // A 64 x 32 design on the 128 x 128 window: scale 2, bars of 32 rows above and below.
    renderer->SetSourceResolution(64, 32);
    // The smaller of 128 / 64 and 128 / 32 is the scale, so the height becomes 64 and the
    // remaining 64 rows are split evenly.
    EXPECT_EQ(renderer->GetActiveRect(), (Rect<float>(0, 32, 128, 64)));
    renderer->RenderFilledPoly4(misc::Poly4FromRect({0, 0, 64, 32}), Color(255, 0, 0, 255));
    // Covers window columns 20 to 39 and rows 42 to 51, so the last two checks lie on either side
    // of its right border.
    renderer->RenderFilledPoly4(misc::Poly4FromRect({10, 5, 10, 5}), Color(255, 255, 0, 0));
    EXPECT_TRUE(Is(Pixel(64, 31), kBlack));
    EXPECT_TRUE(Is(Pixel(64, 32), kBlue));
    EXPECT_TRUE(Is(Pixel(64, 95), kBlue));
    EXPECT_TRUE(Is(Pixel(64, 96), kBlack));
    EXPECT_TRUE(Is(Pixel(20, 42), kRed)); // design (10, 5) -> (20, 42)
    EXPECT_TRUE(Is(Pixel(39, 51), kRed));
    EXPECT_TRUE(Is(Pixel(40, 51), kBlue));
}

TEST_F(RendererPixelTest, GrabBackBufferReturnsWhatWasDrawn)
{
    renderer->RenderFilledPoly4(misc::Poly4FromRect({10, 10, 10, 10}), Color(255, 255, 0, 0));
    renderer->RenderFilledPoly4(misc::Poly4FromRect({20, 10, 10, 10}), Color(255, 0, 255, 0));
    // Here the grab is called directly and not through Pixel(), so the batched quads have to be
    // flushed by hand.
    renderer->FlushBatch();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // An origin away from zero and unequal sides would expose an ignored offset or exchanged axes.
    // The grab spans columns 5 to 34 and rows 5 to 24, with a black margin around both squares.
    ASSERT_TRUE(renderer->GrabBackBuffer(pixels, w, h, Rect<int>(5, 5, 30, 20)));
    ASSERT_EQ(w, 30);
    ASSERT_EQ(h, 20);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int sx = x + 5, sy = y + 5;
            const Rgb want = sy < 10 || sy >= 20   ? kBlack
                             : sx >= 10 && sx < 20 ? kRed
                             : sx >= 20 && sx < 30 ? kGreen
                                                   : kBlack;
            // Opaque, full-strength colours need no rounding, hence tolerance 0. ASSERT stops at
            // the first wrong pixel instead of reporting up to 600.
            ASSERT_TRUE(Is(pixels[size_t(y) * w + x], want, 0)) << sx << "," << sy;
        }
    }
}

} // namespace
