// What a clip puts on screen: a flipped and rotated clip whose image object turns with its key points, clipped to the
// clip's rectangle, read back from a real OpenGL window at two times.

#include "ClipFixtures.h"

#include "anim/Clip.h"
#include "graphics/Renderer.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/PixelTestRenderer.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <numbers>

namespace {

using namespace kx::misc::anim;

constexpr int Size = 128;
constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF, Black = 0;

// 32 x 32 in four quadrants: red, green on top, blue, white below.
kx::test::Bytes QuadrantsPng()
{
    kx::test::Bytes rows;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t c = y < 16 ? (x < 16 ? Red : Green) : (x < 16 ? Blue : White);
            rows.insert(rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return kx::test::WritePng({32, 32, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

class ClipPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig = std::make_unique<kx::test::CPixelTestRenderer>(Size);
        ASSERT_TRUE(rig->Ready()) << rig->Error();
        renderer = &rig->Renderer();
        kx::test::WriteFile("gfx/quadrants.png", QuadrantsPng());
        kx::test::WriteFile(
            "properties/resources.xml",
            std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface "
                             "path=\"gfx/quadrants.png\"/></surfaces><group id=\"g\">"
                             "<image id=\"quadrants\" path=\"gfx/quadrants.png\"/></group></resources>"));
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        kx::core::CTextureManager::Instance().Reset();
        kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);
        ASSERT_TRUE(renderer->BeginScene());
    }
    void TearDown() override
    {
        if (renderer && !renderer->IsDeviceLost())
            renderer->EndScene();
        CClipsLoader::Instance().Release();
        kx::core::CTextureManager::Instance().Reset();
        renderer = nullptr;
        rig.reset();
    }
    uint32_t Pixel(int x, int y) { return rig->Pixel(x, y); }
    void Frame(const CClip& clip)
    {
        renderer->Clear(kx::graphics::Color(255, 0, 0, 0));
        clip.Draw(renderer);
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::core::CTextureDeclarations declarations;
    std::unique_ptr<kx::test::CPixelTestRenderer> rig;
    kx::graphics::CRenderer* renderer = nullptr;
};

TEST_F(ClipPixelTest, FlippedRotatedClipIsClippedToItsRectangleAtTwoTimes)
{
    // The image (96 x 96, centred in the 64 x 64 clip) reaches 16 pixels past every side of the clip's rectangle and
    // turns a quarter within 1000 ms.
    kx::test::LoadClipsXml(R"(<Clip id="shown" x="0" y="0" w="64" h="64">
      <image id="quad" i_id="quadrants" vis="true" p="32 32">
        <kp t="0" p="32 32" py="-48 -48 48 -48 48 48 -48 48" a="0" c="-1" itpl="true"/>
        <kp t="1000" p="32 32" py="-48 -48 48 -48 48 48 -48 48" a="1.5707964" c="-1"/>
      </image></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("shown"));
    // Mirrored vertically, then a quarter turn, centred at (64, 64): clip (x, y) lands on screen (y + 32, x + 32).
    clip.SetPos({64, 64});
    clip.SetFlipFlags(FlipVertical);
    clip.SetAngle(std::numbers::pi_v<float> / 2);
    clip.SetTime(0);

    Frame(clip);
    EXPECT_EQ(Pixel(48, 48), Red);
    EXPECT_EQ(Pixel(48, 80), Green);
    EXPECT_EQ(Pixel(80, 48), Blue);
    EXPECT_EQ(Pixel(80, 80), White);
    // Inside the image but outside the clip's rectangle.
    for (auto [x, y] : {std::pair{20, 48}, std::pair{108, 80}, std::pair{48, 20}, std::pair{80, 108}})
        EXPECT_EQ(Pixel(x, y), Black) << x << ", " << y;

    clip.MoveTime(1000);
    Frame(clip);
    EXPECT_EQ(Pixel(48, 48), Blue);
    EXPECT_EQ(Pixel(48, 80), Red);
    EXPECT_EQ(Pixel(80, 48), White);
    EXPECT_EQ(Pixel(80, 80), Green);
    EXPECT_EQ(Pixel(20, 48), Black);

    // A reference rectangle of no width draws nothing rather than dividing by it.
    kx::test::LoadClipsXml(R"(<Clip id="flat" w="0" h="64"><image id="q" i_id="quadrants" vis="true">
      <kp t="0" py="-48 -48 48 -48 48 48 -48 48" c="-1"/></image></Clip>)");
    CClip flat;
    ASSERT_TRUE(flat.Load("flat"));
    Frame(flat);
    EXPECT_EQ(Pixel(64, 64), Black);
}

} // namespace
