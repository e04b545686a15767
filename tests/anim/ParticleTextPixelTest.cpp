// What particles and text objects put on screen, read back from a real OpenGL window: an additive effect adding up
// where its particles overlap, the colour of particles too short-lived to have halves, following and attached
// particle objects in a clip, and a text object on its background box drawn plainly and mirrored.

#include "ClipFixtures.h"
#include "ParticleFixtures.h"

#include "anim/Clip.h"
#include "anim/TextObject.h"
#include "anim/particles/ParticleObject.h"
#include "core/settings/ResourceDeclarations.h"
#include "graphics/Renderer.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "tests/gui/LabelFont.h"
#include "tests/support/PixelTestRenderer.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

namespace {

using namespace kx::misc::anim;
using kx::graphics::CParticleSystem;

constexpr int Size = 128;

// w x h pixels; columns below split are the first colour, the others the second.
kx::test::Bytes TwoColourPng(uint32_t w, uint32_t h, uint32_t split, uint32_t first, uint32_t second)
{
    kx::test::Bytes rows;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = x < split ? first : second;
            rows.insert(rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return kx::test::WritePng({w, h, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

// Within 2 of each channel: blending rounds.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 2) {
            // Formatted at once: each value streamed into the result gets a fresh stream, without std::hex.
            char text[48];
            std::snprintf(text, sizeof text, "0x%06X is not near 0x%06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

class ParticleTextPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screen.Ready()) << screen.Error();
        kx::test::WriteFile("gfx/white.png", TwoColourPng(8, 8, 8, 0xFFFFFF, 0));
        kx::test::WriteFile("gfx/blue.png", TwoColourPng(8, 8, 8, 0x0000FF, 0));
        // The label font's glyphs: "A" cut from the red columns, "B" from the green ones.
        kx::test::WriteFile("gfx/font.png", TwoColourPng(32, 32, 10, 0xFF0000, 0x00FF00));
        kx::test::WriteFile(
            "properties/resources.xml",
            std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/white.png\"/>"
                             "<surface path=\"gfx/blue.png\"/><surface path=\"gfx/font.png\"/></surfaces>"
                             "<group id=\"g\"><image id=\"white\" path=\"gfx/white.png\"/>"
                             "<image id=\"blue\" path=\"gfx/blue.png\"/>"
                             "<image id=\"font_sheet\" path=\"gfx/font.png\"/></group></resources>"));
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        kx::core::CTextureManager::Instance().Reset();
        kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);
        kx::test::WriteFile("fonts/label.xml", std::string_view(kx::test::LabelFontXml()));
        const std::string fonts =
            R"(<?xml version="1.0"?><fonts><font id="labelfont" image="font_sheet" file="fonts/label.xml"/></fonts>)";
        kx::core::CResourceDeclarations fontDeclarations;
        fontDeclarations.Load(fonts.data(), fonts.size(), nullptr);
        kx::core::CFontManager::Instance().Reset();
        kx::core::CFontManager::Instance().LoadGroup(fontDeclarations, nullptr);
        ASSERT_TRUE(renderer->BeginScene());
        renderer->Clear(kx::graphics::Color(255, 0, 0, 64));
    }
    void TearDown() override
    {
        CClipsLoader::Instance().Release();
        CParticlesLoader::Instance().Release();
        kx::core::CFontManager::Instance().Reset();
        kx::core::CTextureManager::Instance().Reset();
    }
    uint32_t Pixel(int x, int y) { return screen.Pixel(x, y); }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::core::CTextureDeclarations declarations;
    kx::test::CPixelTestRenderer screen{Size};
    kx::graphics::CRenderer* renderer = &screen.Renderer();
};

// Two still particles of red 100 at one point, 8 x 8 pixels each: a burst (0x1000), additive (0x200) or not.
constexpr const char* StillPair = R"(emission="2" emiter_type="2" pos="32 32" life_time_min="5000" life_time_max="5000"
    size="1 1 1 0 0" start_color="-10223616" mid_color="-10223616" end_color="-10223616" var_color="0"
    base_var_color="0" tex_id="white" max_life_particles="10")";

TEST_F(ParticleTextPixelTest, AdditiveParticlesAddUpOverTheBackgroundWhileNormalOnesCoverIt)
{
    CParticleSystem additive = kx::test::MakeSystem(std::string("flags=\"4608\" ") + StillPair);
    additive.Step(1);
    ASSERT_EQ(additive.GetLifeParticlesCount(), 2u);
    additive.Render(*renderer);
    EXPECT_TRUE(Near(Pixel(32, 32), 0xC80040)) << "100 + 100 red over the blue background";
    EXPECT_TRUE(Near(Pixel(29, 29), 0xC80040)) << "the quad covers 8 x 8 pixels about the particle";
    EXPECT_TRUE(Near(Pixel(40, 32), 0x000040));

    CParticleSystem normal = kx::test::MakeSystem(std::string("flags=\"4096\" ") + StillPair);
    normal.SetLocation(80, 32);
    normal.Step(1);
    normal.Render(*renderer);
    EXPECT_TRUE(Near(Pixel(80, 32), 0x640000)) << "alpha blending covers the background";

    // The renderer's colour tints every particle; alpha 0 hides them all.
    renderer->SetColor(kx::graphics::Color(0, 255, 255, 255));
    CParticleSystem hidden = kx::test::MakeSystem(std::string("flags=\"4608\" ") + StillPair);
    hidden.SetLocation(32, 96);
    hidden.Step(1);
    hidden.Render(*renderer);
    EXPECT_TRUE(Near(Pixel(32, 96), 0x000040));
}

// A burst of still additive particles of red 100 on one point, 8 x 8 pixels each.
CParticleSystem StillBurst(int particles)
{
    const std::string n = std::to_string(particles);
    return kx::test::MakeSystem(R"(flags="4608" emiter_type="2" pos="32 32" life_time_min="5000" )"
                                R"(life_time_max="5000" size="1 1 1 0 0" start_color="-10223616" )"
                                R"(mid_color="-10223616" end_color="-10223616" var_color="0" base_var_color="0" )"
                                R"(tex_id="white" emission=")" +
                                n + "\" max_life_particles=\"" + n + "\"");
}

TEST_F(ParticleTextPixelTest, EveryParticleReachesTheDeviceWholeOrCutToTheClipRegion)
{
    // The vertices one frame of the burst hands the device; 25 particles fill pushes of several quads and part
    // of one more.
    const auto drawn = [&](int particles) {
        CParticleSystem system = StillBurst(particles);
        system.Step(1);
        EXPECT_EQ(system.GetLifeParticlesCount(), uint32_t(particles));
        std::vector<kx::graphics::RecordedDraw> draws;
        renderer->SetDrawRecording(&draws);
        system.Render(*renderer);
        renderer->SetDrawRecording(nullptr);
        size_t vertices = 0;
        for (const kx::graphics::RecordedDraw& draw : draws)
            vertices += draw.vertices.size();
        return vertices;
    };
    EXPECT_EQ(drawn(25), 25u * 6);
    EXPECT_TRUE(Near(Pixel(32, 32), 0xFF0040));

    // Cut through the middle, a quad leaves more vertices than it had: ten of them would overflow one push.
    renderer->PushState();
    renderer->SetClipPoly(kx::misc::Poly4FromRect({0, 0, 32, Size}));
    renderer->Clear(kx::graphics::Color(255, 0, 0, 64));
    const size_t one = drawn(1);
    EXPECT_GT(one, 6u);
    EXPECT_EQ(drawn(25), 25 * one);
    renderer->PopState();
    EXPECT_TRUE(Near(Pixel(30, 32), 0xFF0040));
    EXPECT_TRUE(Near(Pixel(34, 32), 0x000040)) << "right of the clip region";
}

// One still particle per burst, opaque: red at its start, green at mid life, blue at its end.
constexpr const char* ThreeColours = R"(flags="4096" emission="1" emiter_type="2" size="1 1 1 0 0"
    start_color="-65536" mid_color="-16711936" end_color="-16776961" var_color="0" base_var_color="0" tex_id="white"
    max_life_particles="10")";

TEST_F(ParticleTextPixelTest, ParticlesTooShortLivedToHaveHalvesShowTheirEndColour)
{
    struct Case {
        int life;
        int age;
        uint32_t shown;
    };
    // The lives of 2 ms still have halves: they pin where the short ones stop.
    const Case cases[] = {{0, 0, 0x0000FF}, {1, 0, 0x0000FF}, {1, 1, 0x0000FF}, {2, 0, 0xFF0000}, {2, 1, 0x00FF00}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string life = std::to_string(c.life);
        CParticleSystem system = kx::test::MakeSystem(std::string(ThreeColours) + " life_time_min=\"" + life +
                                                      "\" life_time_max=\"" + life + "\"");
        const int x = 12 + 24 * int(i);
        system.SetLocation(float(x), 32);
        for (int step = 0; step <= c.age; ++step)
            system.Step(1); // born at age 0 in the first step
        ASSERT_EQ(system.GetLifeParticlesCount(), 1u) << "life " << c.life << ", age " << c.age;
        system.Render(*renderer);
        EXPECT_TRUE(Near(Pixel(x, 32), c.shown)) << "life " << c.life << ", age " << c.age;
    }
}

TEST_F(ParticleTextPixelTest, FollowingObjectsMoveTheEmitterAndAttachedOnesMoveTheDrawing)
{
    kx::test::LoadParticlesXml(std::string("<particle id=\"still\" flags=\"4608\" ") + StillPair + "/>");
    kx::test::LoadClipsXml(R"(<Clip id="fx" x="0" y="0" w="128" h="128">
      <particle id="following" p_id="still" fix_emit="true" add_b="true" vis="true" c="-1" p="20 100" py="-25 -25 25 -25 25 25 -25 25"/>
      <particle id="attached" p_id="still" fix_emit="false" add_b="true" vis="true" c="-1" p="100 20" py="-25 -25 25 -25 25 25 -25 25"/></Clip>)");
    CClip clip;
    ASSERT_TRUE(clip.Load("fx"));
    clip.SetPos({64, 64});
    clip.Update();
    auto* following = dynamic_cast<CParticleObject*>(clip.FindObject("following"));
    auto* attached = dynamic_cast<CParticleObject*>(clip.FindObject("attached"));
    ASSERT_TRUE(following && attached);
    EXPECT_EQ(following->GetSystem().GetPosition().X, 20);
    EXPECT_EQ(attached->GetSystem().GetPosition().X, 32) << "the attached emitter keeps its declared place";
    // The effects emit their burst on their first step.
    following->GetSystem().Step(1);
    attached->GetSystem().Step(1);
    ASSERT_EQ(following->GetSystem().GetLifeParticlesCount(), 2u);
    clip.Draw(renderer);
    EXPECT_TRUE(Near(Pixel(20, 100), 0xC80040));
    EXPECT_TRUE(Near(Pixel(100, 20), 0xC80040)) << "drawn through the object's transform";
    EXPECT_TRUE(Near(Pixel(32, 32), 0x000040)) << "nothing at the declared emitter position";
}

TEST_F(ParticleTextPixelTest, TextObjectDrawsOnItsBoxAndMirrored)
{
    CTextObject text;
    text.SetFontById("labelfont");
    ASSERT_NE(text.GetFont(), nullptr);
    text.SetTextFlags(CTextObject::TextLeft | CTextObject::TextTop | CTextObject::KeepLeft | CTextObject::KeepTop);
    text.SetBounds({0, 0, 20, 20}, false);
    text.SetPoly(kx::misc::Poly4FromRect({0, 0, 20, 20}));
    text.DoSetPos({40, 40});
    text.SetBackgroundById("blue");
    text.SetInsets(5, 5, 5, 5);
    text.SetText("AB");
    EXPECT_EQ(text.GetBounds(), kx::misc::Rect<float>(0, 0, 20, 20)) << "the text fits its bounds";
    text.Draw(renderer);
    EXPECT_TRUE(Near(Pixel(45, 50), 0xFF0000)) << "A";
    EXPECT_TRUE(Near(Pixel(55, 50), 0x00FF00)) << "B";
    EXPECT_TRUE(Near(Pixel(37, 50), 0x0000FF)) << "the box reaches the inset beyond the bounds";
    EXPECT_TRUE(Near(Pixel(30, 50), 0x000040));

    renderer->Clear(kx::graphics::Color(255, 0, 0, 64));
    text.SetFlipFlags(FlipHorizontal);
    text.SetBackground(nullptr);
    text.Draw(renderer);
    EXPECT_TRUE(Near(Pixel(45, 50), 0x00FF00)) << "mirrored: B on the left";
    EXPECT_TRUE(Near(Pixel(55, 50), 0xFF0000));

    // Zero-sized bounds have no scale to draw at.
    renderer->Clear(kx::graphics::Color(255, 0, 0, 64));
    text.SetBounds({0, 0, 0, 20}, false);
    text.Draw(renderer);
    EXPECT_TRUE(Near(Pixel(45, 50), 0x000040));
}

} // namespace
