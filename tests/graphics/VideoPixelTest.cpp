// A decoded video frame drawn through the renderer into a real OpenGL window, read back pixel by pixel.

#include "graphics/Renderer.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/video/OpaqueVideo.h"
#include "graphics/video/TranslucentVideo.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"
#include "tools/videogen/TheoraWriter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

namespace {

using namespace kx;
using namespace kx::graphics;

// Window, host answers and source resolution all share this edge, so a position passed to Draw can
// be sampled at the same pixel coordinates after the read-back.
constexpr int kSize = 96;

// Reports a fixed kSize square and ignores viewport and mode changes. The window pointer is
// borrowed, so the window must outlive the host.
class WindowHost final : public IRendererHost {
public:
    explicit WindowHost(SDL_Window* window) : m_window(window) {}
    void* GetWindowHandle() override { return m_window; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        w = h = kSize;
        return true;
    }
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& w, uint32_t& h) override { w = h = kSize; }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    SDL_Window* m_window;
};

// Expected bytes of one pixel from the colour formulas.
uint32_t Rgb(double y, double cb, double cr)
{
    // Clamping comes before the unsigned cast, so a negative value cannot wrap and an excess
    // cannot spill into the next channel. Rgb(150, 70, 200) has a red of 270.9, held at 255, with
    // green 120 and blue 39: 0xFF7827.
    const auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    y -= 16, cb -= 128, cr -= 128;
    return c(1.164 * y + 1.596 * cr) << 16 | c(1.164 * y - 0.391 * cb - 0.813 * cr) << 8 | c(1.164 * y + 2.018 * cb);
}

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 4)
{
    // Compares blue, green and red separately; the top byte is ignored, so the alpha read back is
    // never checked.
    for (int shift : {0, 8, 16}) {
        if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << (got & 0xFFFFFF) << " wanted 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

TEST(VideoPixelTest, DecodedFramesReachTheBackBuffer)
{
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    test::CGLTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.Ready()) << window.Error();
    WindowHost host(window.Window());
    {
        // Declared after the window and host, so it is destroyed while both still exist.
        CRenderer renderer;
        renderer.SetHost(&host);
        renderer.SetSourceResolution(kSize, kSize);
        ASSERT_TRUE(renderer.InitWindow(false, true, kSize, kSize));
        core::CTextureManager::Instance().Reset();

        // Left half a saturated orange, right half a blue, over 32 x 32 pixels.
        videogen::VideoShape shape;
        shape.width = shape.height = 32;
        shape.frames = 2;
        kx::test::WriteFile("colour.ogv", videogen::EncodeTheora(shape, [](int, const videogen::Planes& p) {
                                for (int y = 0; y < 32; ++y)
                                    for (int x = 0; x < 32; ++x)
                                        p.y[y * p.yStride + x] = uint8_t(x < 16 ? 150 : 60);
                                // The chroma planes have half the luma's size each way, so the
                                // split at x = 8 here meets the luma split at x = 16.
                                for (int y = 0; y < 16; ++y)
                                    for (int x = 0; x < 16; ++x) {
                                        p.cb[y * p.cStride + x] = uint8_t(x < 8 ? 70 : 200);
                                        p.cr[y * p.cStride + x] = uint8_t(x < 8 ? 200 : 110);
                                    }
                            }));
        // An alpha video: opaque on the top half, transparent below.
        kx::test::WriteFile("alpha.ogv", videogen::EncodeTheora(shape, [](int, const videogen::Planes& p) {
                                // 245 and 10 lie beyond the 16 to 235 luma range, so they still
                                // saturate to full and zero after lossy coding.
                                for (int y = 0; y < 32; ++y)
                                    for (int x = 0; x < 32; ++x)
                                        p.y[y * p.yStride + x] = uint8_t(y < 16 ? 245 : 10);
                            }));

        COpaqueVideo opaque;
        ASSERT_TRUE(opaque.LoadFromFile("colour.ogv"));
        CTranslucentVideo translucent;
        ASSERT_TRUE(translucent.LoadFromFile("colour.ogv", "alpha.ogv"));
        ASSERT_TRUE(renderer.BeginScene());
        renderer.Clear(Color(255, 0, 0, 0));
        opaque.Draw(renderer, 8, 8);
        // Covers x 48 to 79 and y 8 to 71; the alpha edge at source row 16 lands on y = 40.
        translucent.Draw(renderer, 48, 8, 32, 64); // stretched to twice the height
        // Batched quads must be issued before the read-back, or they could be absent from the
        // pixels.
        renderer.FlushBatch();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.GrabBackBuffer(pixels, w, h, misc::Rect<int>(0, 0, 0, 0)));
        renderer.EndScene();
        const auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)]; };

        EXPECT_TRUE(Near(at(14, 20), Rgb(150, 70, 200)));
        EXPECT_TRUE(Near(at(34, 20), Rgb(60, 200, 110)));
        EXPECT_TRUE(Near(at(4, 20), 0)); // outside the video
        // Column 54 is source column 6 and, with the doubled height, row 20 is source row 6:
        // orange and opaque.
        EXPECT_TRUE(Near(at(54, 20), Rgb(150, 70, 200)));
        EXPECT_TRUE(Near(at(74, 20), Rgb(60, 200, 110)));
        // Source row (60 - 8) / 2 = 26, well inside the transparent half.
        EXPECT_TRUE(Near(at(54, 60), 0)); // the transparent lower half shows the black clear colour
        // Released by hand because the texture manager is reset before the videos' destructors
        // run.
        opaque.Release();
        translucent.Release();
        core::CTextureManager::Instance().Reset();
    }
}

} // namespace
