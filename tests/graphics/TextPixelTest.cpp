// Text drawn with a real font texture in a real OpenGL window and read back: placement after wrapping and
// alignment, selection, underline, strikethrough and line backgrounds.

#include "TextFixtures.h"

#include "graphics/Renderer.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "tests/support/GLRendererHost.h"
#include "tests/support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace kx;
using namespace kx::graphics;
using misc::Rect;

constexpr int kWidth = 256, kHeight = 160;
constexpr int kTexWidth = 128, kTexHeight = 32;

struct Rgb {
    int r, g, b;
};
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

::testing::AssertionResult Is(uint32_t pixel, Rgb want)
{
    const Rgb got{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
    if (std::abs(got.r - want.r) <= 3 && std::abs(got.g - want.g) <= 3 && std::abs(got.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") wanted ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

class TextPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<test::CGLTestWindow>(kWidth, kHeight);
        ASSERT_TRUE(window->Ready()) << window->Error();
        host = std::make_unique<test::CGLRendererHost>(window->Window());
        renderer = std::make_unique<CRenderer>();
        renderer->SetHost(host.get());
        renderer->SetSourceResolution(kWidth, kHeight);
        ASSERT_TRUE(renderer->InitWindow(false, true, kWidth, kHeight));
        ASSERT_TRUE(renderer->BeginScene());
        // Every glyph cell is opaque white in its upper ten rows and transparent below, so that what a glyph
        // covers (selection, line background) shows in its lower half.
        std::vector<uint32_t> texels(kTexWidth * kTexHeight, 0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 77; ++x)
                texels[size_t(y) * kTexWidth + x] = 0xFFFFFFFF;
        surface = std::make_unique<CSurface>(uint16_t(kTexWidth), uint16_t(kTexHeight), 0);
        surface->AttachDeviceTexture(window->MakeTexture(kTexWidth, kTexHeight, texels.data()),
                                     kTexWidth * kTexHeight * 4);
        texture = std::make_unique<CTexture>(surface.get(), kTexWidth, kTexHeight);
        font.font.Texture = texture.get();
    }
    void TearDown() override
    {
        if (renderer && !renderer->IsDeviceLost())
            renderer->EndScene();
        texture.reset();
        surface.reset();
        renderer.reset();
        window.reset();
    }

    void Draw(std::u16string_view text, Rect<int> box, uint32_t flags, Color textColor = Color(),
              Color background = Color(0, 0, 0, 0), int selStart = -1, int selEnd = -1,
              Color selected = Color(0, 0, 0, 0), Color selection = Color(0, 0, 0, 0))
    {
        renderer->RenderText(font.font, text, box, flags, 0, textColor, background, selected, selection, selStart,
                             selEnd);
    }

    uint32_t Pixel(int x, int y)
    {
        renderer->FlushBatch();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!renderer->GrabBackBuffer(pixels, w, h, Rect<int>(0, 0, 0, 0)) || x >= w || y >= h)
            return 0xDEADBEEF;
        return pixels[size_t(y) * w + x];
    }
    // A line drawn on a pixel edge may light either neighbouring row.
    bool RowLit(int x, int y, Rgb colour) { return Is(Pixel(x, y), colour) || Is(Pixel(x, y - 1), colour); }

    std::unique_ptr<test::CGLTestWindow> window;
    std::unique_ptr<test::CGLRendererHost> host;
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CSurface> surface;
    std::unique_ptr<CTexture> texture;
    kx::test::CompiledFont font = kx::test::CompileFont(kx::test::TestFontXml(), kTexWidth, kTexHeight);
};

TEST_F(TextPixelTest, WrappedCentredTextLandsWhereTheLayoutSays)
{
    // "ab ab" in a 50-wide box breaks after the space; each 22-wide line is centred at x 10 + 14.
    Draw(u"ab ab", {10, 10, 50, 60}, CTextRender::FlagWordWrap | CTextRender::FlagCenter);
    EXPECT_TRUE(Is(Pixel(25, 12), kWhite)); // a, first line
    EXPECT_TRUE(Is(Pixel(44, 12), kWhite)); // b ends at 24 + 11 + 10
    EXPECT_TRUE(Is(Pixel(47, 12), kBlack)); // nothing after b: the space is not drawn
    EXPECT_TRUE(Is(Pixel(22, 12), kBlack));
    EXPECT_TRUE(Is(Pixel(25, 25), kBlack)); // the transparent lower half of the glyph
    EXPECT_TRUE(Is(Pixel(25, 36), kWhite)); // a, second line 24 lower
    EXPECT_TRUE(Is(Pixel(25, 33), kBlack));

    // Right alignment with the text colour multiplied in.
    Draw(u"ab", {100, 100, 100, 40}, CTextRender::FlagRight | CTextRender::FlagBottom, Color(255, 0, 0, 255));
    // 22 wide at x 178; one 24-high line at the bottom of a 40-high box starts at y 116.
    EXPECT_TRUE(Is(Pixel(180, 118), kBlue));
    EXPECT_TRUE(Is(Pixel(175, 118), kBlack));
    EXPECT_TRUE(Is(Pixel(180, 114), kBlack));
}

TEST_F(TextPixelTest, SelectionColoursItsCharactersAndTheirBackground)
{
    // "abab" at (10, 10), characters 1 and 2 selected: glyphs in the selected-text colour over a selection
    // rectangle from the pen of b (x 21) to the end of the advance of the second a (x 42).
    Draw(u"abab", {10, 10, 200, 40}, 0, Color(), Color(0, 0, 0, 0), 1, 2, Color(255, 0, 255, 0), Color(255, 255, 0, 0));
    EXPECT_TRUE(Is(Pixel(12, 12), kWhite)); // a, not selected
    EXPECT_TRUE(Is(Pixel(23, 12), kGreen)); // b, selected
    EXPECT_TRUE(Is(Pixel(34, 12), kGreen)); // a, selected
    EXPECT_TRUE(Is(Pixel(23, 25), kRed));   // the selection below the glyph's opaque half
    EXPECT_TRUE(Is(Pixel(31, 25), kRed));   // and under the symbol gap between the two
    EXPECT_TRUE(Is(Pixel(41, 25), kRed));
    EXPECT_TRUE(Is(Pixel(12, 25), kBlack));
    EXPECT_TRUE(Is(Pixel(43, 25), kBlack));
    EXPECT_TRUE(Is(Pixel(46, 12), kWhite)); // b, not selected

    // A selection colour that packs to 0 draws no rectangle; the glyphs still take the selected colour.
    Draw(u"ab", {10, 60, 200, 40}, 0, Color(), Color(0, 0, 0, 0), 0, 0, Color(255, 0, 0, 255), Color(0, 0, 0, 0));
    EXPECT_TRUE(Is(Pixel(12, 62), kBlue));
    EXPECT_TRUE(Is(Pixel(12, 75), kBlack));
}

TEST_F(TextPixelTest, UnderlineStrikethroughAndLineBackground)
{
    // Baseline 15: the underline lies 8 below it (y 10 + 23), the strikethrough at 15 + 5 = 20 and runs 30
    // pixels past the 22-wide line.
    Draw(u"ab", {10, 10, 200, 40}, CTextRender::FlagUnderline | CTextRender::FlagStrikethrough, Color(255, 0, 255, 0));
    EXPECT_TRUE(RowLit(20, 33, kGreen));
    EXPECT_TRUE(Is(Pixel(20, 36), kBlack));
    EXPECT_TRUE(RowLit(20, 30, kGreen));
    EXPECT_TRUE(RowLit(55, 30, kGreen));  // past the end of the text
    EXPECT_FALSE(RowLit(55, 33, kGreen)); // the underline stops at the line's end

    // A line background covers the line's width and height behind the glyphs.
    Draw(u"ab\nb", {10, 60, 200, 80}, 0, Color(), Color(255, 0, 0, 255));
    EXPECT_TRUE(Is(Pixel(12, 62), kWhite));
    EXPECT_TRUE(Is(Pixel(12, 75), kBlue));
    EXPECT_TRUE(Is(Pixel(30, 78), kBlue));
    EXPECT_TRUE(Is(Pixel(33, 75), kBlack)); // beyond the line's 22 pixels
    EXPECT_TRUE(Is(Pixel(12, 82), kBlack)); // the line gap
    EXPECT_TRUE(Is(Pixel(12, 99), kBlue));  // second line, 11 wide
    EXPECT_TRUE(Is(Pixel(22, 99), kBlack));
}

TEST_F(TextPixelTest, FontWithoutTextureStillDrawsItsLines)
{
    font.font.Texture = nullptr;
    Draw(u"ab", {10, 10, 200, 40}, CTextRender::FlagUnderline, Color(255, 0, 255, 0), Color(255, 0, 0, 255));
    EXPECT_TRUE(Is(Pixel(12, 12), kBlue)); // background, no glyph over it
    EXPECT_TRUE(RowLit(20, 33, kGreen));
}

TEST_F(TextPixelTest, TextDrawnAgainTakesTheMomentsColourTransformAndClipAndFollowsItsCharacters)
{
    const auto clear = [&] {
        renderer->FlushBatch();
        renderer->Clear(Color(255, 0, 0, 0));
    };
    const Rect<int> box{10, 10, 200, 40};
    std::u16string text = u"ab";
    Draw(text, box, 0);
    EXPECT_TRUE(Is(Pixel(12, 12), kWhite));

    clear();
    Draw(text, box, 0, Color(255, 0, 0, 255));
    EXPECT_TRUE(Is(Pixel(12, 12), kBlue)) << "the colour of this draw, not of the first";

    clear();
    renderer->PushMatrix();
    renderer->ApplyMatrix(misc::MatrixTranslation(0, 50));
    Draw(text, box, 0);
    renderer->PopMatrix();
    EXPECT_TRUE(Is(Pixel(12, 62), kWhite)) << "moved with the current transform";
    EXPECT_TRUE(Is(Pixel(12, 12), kBlack));

    clear();
    renderer->PushState();
    renderer->SetClipPoly(misc::Poly4FromRect(Rect<float>(0, 0, 20, float(kHeight))));
    Draw(text, box, 0);
    renderer->PopState();
    EXPECT_TRUE(Is(Pixel(12, 12), kWhite));
    EXPECT_TRUE(Is(Pixel(25, 12), kBlack)) << "cut to the clip region";

    // The same string object changed in place, and the same characters in another box, are laid out again.
    clear();
    text[0] = u' ';
    Draw(text, box, 0);
    EXPECT_TRUE(Is(Pixel(12, 12), kBlack)) << "a space where the a was";
    EXPECT_TRUE(Is(Pixel(18, 12), kWhite)) << "b after the 5-pixel space and its gap";
    clear();
    Draw(text, {10, 100, 200, 40}, 0);
    EXPECT_TRUE(Is(Pixel(23, 102), kWhite));
    EXPECT_TRUE(Is(Pixel(23, 12), kBlack));

    // A font whose metrics changed since is laid out with the new ones.
    clear();
    font.font.PaddingLeft -= 5;
    Draw(text, box, 0);
    EXPECT_TRUE(Is(Pixel(18, 12), kBlack)) << "b was at x 16 to 26";
    EXPECT_TRUE(Is(Pixel(29, 12), kWhite)) << "glyphs placed with the font's metrics of the moment";
}

} // namespace
