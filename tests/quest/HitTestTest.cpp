// The alpha-accurate hit tests of picture and clip objects, against the texture's CPU copy (read back from the device
// at the first test that needs it) and against the texture alpha masks.

#include "tests/anim/ClipFixtures.h"
#include "tests/quest/QuestFixtures.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/HandClock.h"
#include "tests/support/core/ScratchFolder.h"

#include "anim/ClipsLoader.h"
#include "core/time/GroupTimer.h"
#include "core/time/TimeManager.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TexturesAlpha.h"
#include "quest/objects/ClipObject.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <numbers>

namespace {

using kx::core::CTextureManager;
using kx::graphics::CDirect3DDevice;
using kx::misc::Vector;

constexpr int W = 32, H = 8;

// Opaque texels: the left half and the single column 21.
bool Opaque(int x) { return x < 16 || x == 21; }

kx::test::Bytes StripPng()
{
    kx::test::Bytes rows;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            rows.insert(rows.end(), {200, 40, 40, uint8_t(Opaque(x) ? 255 : 0)});
    return kx::test::WritePng({W, H, PNG_COLOR_TYPE_RGBA, 8, false, rows, {}, {}});
}

// The mask of the strip without column 21, so a test can tell which source answered.
kx::test::Bytes StripMask()
{
    constexpr uint16_t Op = 0x8000;
    std::vector<uint16_t> runs;
    for (int y = 0; y < H; ++y)
        runs.insert(runs.end(), {uint16_t(Op | 16), uint16_t(16)});
    return kx::test::WriteAlphaMasks({{"strip", W, H, false, false, 1, runs}});
}

class HitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDirect3DDevice::SetApiFactory([](uint32_t) { return new kx::test::CRecordingGraphicsApi; });
        ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 64, 64, false));
        kx::test::WriteFile("gfx/strip.png", StripPng());
        kx::test::WriteFile(
            "properties/resources.xml",
            std::string_view("<?xml version=\"1.0\"?><r><surfaces><surface path=\"gfx/strip.png\"/>"
                             "</surfaces><image id=\"strip\" path=\"gfx/strip.png\"/><image id=\"frames\" "
                             "path=\"gfx/strip.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\" "
                             "frame_delay=\"100\"/></r>"));
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        CTextureManager::Instance().Reset();
        CTextureManager::Instance().BuildTextureInfo(declarations);
        kx::graphics::CTexturesAlpha::Instance().Load();
    }
    void TearDown() override
    {
        std::filesystem::remove("properties/texturesalpha.bindump");
        kx::graphics::CTexturesAlpha::Instance().Load();
        kx::misc::anim::CClipsLoader::Instance().Release();
        CTextureManager::Instance().Reset();
        CDirect3DDevice::SetApiFactory({});
        CDirect3DDevice::Instance().Release(false);
    }
    void LoadMasks()
    {
        kx::test::WriteFile("properties/texturesalpha.bindump", StripMask());
        kx::graphics::CTexturesAlpha::Instance().Load();
        ASSERT_TRUE(kx::graphics::CTexturesAlpha::Instance().IsLoaded());
    }
    // The strip at twice its size, centred at (100, 100): 10 scene units are 5 texels.
    qe::CImageObject& Strip(float angle = 0)
    {
        image.SetTextureId("strip");
        image.SetPos(Vector<float>(100, 100));
        image.SetSize({2 * W, 2 * H});
        image.SetAngle(angle);
        return image;
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
    kx::core::CTextureDeclarations declarations;
    qe::CImageObject image;
};

TEST_F(HitTest, ImageAnswersByTheAlphaDrawnAtThePoint)
{
    qe::CImageObject& o = Strip();
    EXPECT_EQ(o.GetSourceSize(), Vector<float>(W, H));
    EXPECT_EQ(o.GetSourceId(), qe::ObjectId("strip"));
    ASSERT_FALSE(o.GetTexture()->SurfaceIsBuffer());
    // Texture x = (scene x - 100) / 2 + 16; texel k's centre is at k + 0.5, and linear filtering draws something of
    // it up to a texel either side: of the opaque left half up to x 16.5 (scene 101), of column 21 between 20.5 and
    // 22.5 (scene 109 and 113), both ends left out. The rectangle runs from scene 68 (in) to 132 (out).
    struct Case {
        float x;
        bool hit;
    } cases[] = {{99, true},  {100, true}, {100.9f, true}, {101, false}, {108, false}, {109, false},   {109.1f, true},
                 {110, true}, {112, true}, {113, false},   {70, true},   {68, true},   {67.9f, false}, {132, false}};
    for (const Case& c : cases)
        EXPECT_EQ(o.IsContains({c.x, 100}), c.hit) << c.x;
    // Half opaque or more covers: up to the opaque half's edge (scene 100), and column 21 within half a texel of
    // its centre (scene 110 to 112).
    for (const Case& c :
         {Case{100, true}, Case{100.1f, false}, Case{109.9f, false}, Case{111, true}, Case{112.1f, false}})
        EXPECT_EQ(o.IsCovering({c.x, 100}), c.hit) << c.x;
    // The copy was made by the first test that passed the rectangle.
    EXPECT_TRUE(o.GetTexture()->SurfaceIsBuffer());

    // A quarter turn: the texture's x axis runs down the screen.
    Strip(std::numbers::pi_v<float> / 2);
    EXPECT_TRUE(o.IsContains({100, 110}));
    EXPECT_FALSE(o.IsContains({100, 108}));
    EXPECT_FALSE(o.IsContains({110, 100})); // outside the turned rectangle
}

TEST_F(HitTest, AlphaMasksAnswerWhenLoaded)
{
    LoadMasks();
    qe::CImageObject& o = Strip();
    EXPECT_TRUE(o.IsContains({99, 100}));
    EXPECT_FALSE(o.IsContains({110, 100})); // the mask has no column 21
    EXPECT_FALSE(o.GetTexture()->SurfaceIsBuffer());
}

TEST_F(HitTest, TextureIdsAndAnimationTime)
{
    qe::CImageObject& o = Strip();
    o.SetTextureId("");
    EXPECT_EQ(o.GetSourceId(), qe::ObjectId("strip"));
    o.Update();
    EXPECT_EQ(o.GetAnimationTime(), -1);
    o.PlayFromStart();
    EXPECT_EQ(o.GetAnimationTime(), 0);

    o.SetTextureId("missing");
    EXPECT_TRUE(log.Contains("[quest][2]: Error using texture tex_id=missing"));
    EXPECT_EQ(o.GetTexture(), nullptr);
    EXPECT_EQ(o.GetSourceSize(), Vector<float>(0, 0));
    EXPECT_FALSE(o.IsContains({99, 100}));
    std::unique_ptr<qe::CBaseSceneObject> plain(qe::CObject().Clone());
    EXPECT_EQ(plain, nullptr);
}

TEST_F(HitTest, AnimatedPicturesRunOnTheFrameTimeAndTestTheirFrame)
{
    qe::CImageObject& o = Strip();
    o.SetTextureId("frames"); // two 16 x 8 frames: the opaque left half, then the right half
    EXPECT_EQ(o.GetSourceSize(), Vector<float>(W / 2, H));
    o.SetSize({W, 2 * H});
    o.Update();
    EXPECT_EQ(o.GetAnimationTime(), -1 + int(kx::core::CTimeManager::Instance().GetRootGroup()->GetFrameDelta()));
    o.PlayFromStart();
    // Frame 0 is opaque everywhere.
    EXPECT_TRUE(o.IsContains({110, 100}));
    EXPECT_TRUE(o.IsContains({90, 100}));
    kx::test::CHandClock clock;
    kx::core::CTimeManager::Instance().Update();
    clock.Advance(5);
    kx::core::CTimeManager::Instance().Update();
    ASSERT_EQ(kx::core::CTimeManager::Instance().GetRootGroup()->GetFrameDelta(), 5u);
    o.Update();
    EXPECT_EQ(o.GetAnimationTime(), 5);
}

class ClipHitTest : public HitTest {
protected:
    void SetUp() override
    {
        HitTest::SetUp();
        // The strip at its own size filling a 32 x 8 clip; the outer clip shows it nested, twice as large.
        kx::test::LoadClipsXml(R"(<Clip id="inner" x="0" y="0" w="32" h="8">
            <image id="s" i_id="strip" vis="true" p="16 4"><kp t="0" p="16 4" py="-16 -4 16 -4 16 4 -16 4" c="-1"/>
            <kp t="400" p="16 4" py="-16 -4 16 -4 16 4 -16 4" c="-1"/></image></Clip>
          <Clip id="outer" x="0" y="0" w="64" h="16">
            <clip id="n" clip_id="inner" vis="true" p="32 8"><kp t="0" p="32 8" py="-32 -8 32 -8 32 8 -32 8"/></clip>
          </Clip>
          <Clip id="looping" x="0" y="0" w="32" h="8">
            <image id="s" i_id="strip" vis="true" at="1"><kp t="0" c="-1"/><kp t="300" c="-1"/></image></Clip>)");
    }
    qe::CClipObject& Placed(const char* id, Vector<float> size)
    {
        clip.SetClipId(id);
        clip.SetPos(Vector<float>(100, 100));
        clip.SetSize(size);
        clip.UseAlpha(true);
        return clip;
    }
    qe::CClipObject clip;
};

TEST_F(ClipHitTest, PicturesInsideTheClipDecide)
{
    for (const char* id : {"inner", "outer"}) {
        qe::CClipObject& c = Placed(id, {2 * W, 2 * H});
        EXPECT_TRUE(c.IsContains({99, 100})) << id;
        EXPECT_TRUE(c.IsContains({110, 100})) << id;
        EXPECT_FALSE(c.IsContains({102, 100})) << id;
        EXPECT_FALSE(c.IsContains({120, 100})) << id;
        c.UseAlpha(false);
        EXPECT_TRUE(c.IsContains({120, 100})) << id;
    }
    qe::CClipObject& thin = Placed("inner", {0.05f, 16});
    EXPECT_FALSE(thin.IsContains({100, 100}));
    thin.UseAlpha(false);
    EXPECT_TRUE(thin.IsContains({100, 100}));
}

TEST_F(ClipHitTest, NewClipsShowTheirEndState)
{
    qe::CClipObject& c = Placed("inner", {W, H});
    EXPECT_FLOAT_EQ(c.GetClipTime(), 400);
    EXPECT_EQ(c.GetClip().GetObjects()[0]->GetLocalTime(), 400);
    EXPECT_EQ(c.GetSourceSize(), Vector<float>(W, H));
    EXPECT_EQ(c.GetSourceId(), qe::ObjectId("inner"));
    c.SetClipId("looping");
    EXPECT_FLOAT_EQ(c.GetClipTime(), -1);
    EXPECT_EQ(c.GetClip().GetObjects()[0]->GetLocalTime(), 0);
}

TEST_F(ClipHitTest, HiddenObjectOrGroupMutesTheClip)
{
    auto* c = new qe::CClipObject();
    c->SetClipId("inner");
    auto g = kx::test::MakeGroup({c});
    c->Update();
    EXPECT_FALSE(c->GetClip().AreSoundsDisabled());
    g->RaiseObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden);
    c->Update();
    EXPECT_TRUE(c->GetClip().AreSoundsDisabled());
    g->ClearObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden);
    c->Update();
    EXPECT_FALSE(c->GetClip().AreSoundsDisabled());
    c->DisableSounds(true);
    c->Update();
    EXPECT_TRUE(c->GetClip().AreSoundsDisabled());
}

} // namespace
