// What the game view puts on screen: an object's colour and fade factor, a group's shown states (the first on top, a
// fading-out state still drawn) and the cursor's carried state, read back from a real OpenGL window.

#include "tests/graphics/TextFixtures.h"
#include "tests/quest/QuestFixtures.h"
#include "tests/support/PixelTestRenderer.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include "graphics/Renderer.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "quest/Cursor.h"
#include "quest/Level.h"

#include <gtest/gtest.h>
#include <png.h>

#include <limits>

namespace {

using kx::misc::Vector;

constexpr int Size = 128;
constexpr uint32_t Black = 0;

kx::test::Bytes SolidPng(uint8_t r, uint8_t g, uint8_t b)
{
    kx::test::Bytes rows;
    for (int i = 0; i < 8 * 8; ++i)
        rows.insert(rows.end(), {r, g, b});
    return kx::test::WritePng({8, 8, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

class DrawPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig = std::make_unique<kx::test::CPixelTestRenderer>(Size);
        ASSERT_TRUE(rig->Ready()) << rig->Error();
        renderer = &rig->Renderer();
        kx::test::WriteFile("gfx/red.png", SolidPng(255, 0, 0));
        kx::test::WriteFile("gfx/blue.png", SolidPng(0, 0, 255));
        kx::test::WriteFile("gfx/white.png", SolidPng(255, 255, 255));
        kx::test::WriteFile(
            "properties/resources.xml",
            std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/red.png\"/>"
                             "<surface path=\"gfx/blue.png\"/><surface path=\"gfx/white.png\"/></surfaces>"
                             "<image id=\"red\" path=\"gfx/red.png\"/><image id=\"blue\" path=\"gfx/blue.png\"/>"
                             "<image id=\"white\" path=\"gfx/white.png\"/></resources>"));
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        kx::core::CTextureManager::Instance().Reset();
        kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);
        ASSERT_TRUE(renderer->BeginScene());
        renderer->Clear(kx::graphics::Color(255, 0, 0, 0));
    }
    void TearDown() override
    {
        if (renderer && !renderer->IsDeviceLost())
            renderer->EndScene();
        kx::core::CTextureManager::Instance().Reset();
        renderer = nullptr;
        rig.reset();
    }
    uint32_t Pixel(int x, int y) { return rig->Pixel(x, y); }
    static qe::CBaseSceneObjectPtrT Picture(const char* texture, Vector<float> pos, Vector<float> size, bool hidden)
    {
        auto* o = new qe::CImageObject();
        o->SetId(texture);
        o->SetTextureId(texture);
        o->SetPos(pos);
        o->SetSize(size);
        if (hidden)
            o->RaiseObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden);
        return o;
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::core::CTextureDeclarations declarations;
    std::unique_ptr<kx::test::CPixelTestRenderer> rig;
    kx::graphics::CRenderer* renderer = nullptr;
};

TEST_F(DrawPixelTest, PlacedObjectWithItsColourAndFade)
{
    auto o = Picture("red", {32, 32}, {32, 16}, false);
    o->SetAngle(3.14159265f / 2); // 16 wide, 32 tall on screen
    o->DrawGame(renderer);
    EXPECT_EQ(Pixel(32, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 32), Black);

    auto faded = Picture("red", {96, 96}, {16, 16}, false);
    faded->SetTransparency(0.5f);
    faded->SetColor({255, 255, 255, 0}); // yellow tint: red stays, blue drops
    faded->DrawGame(renderer);
    const uint32_t p = Pixel(96, 96);
    EXPECT_NEAR(int(p >> 16), 127, 2);
    EXPECT_EQ(p & 0xFFFF, 0u);
}

// The engine's own callers may still hand a factor that no channel holds: infinity times an alpha of 0 is NaN, drawn
// as clear, and times a full alpha is the full alpha.
TEST_F(DrawPixelTest, AnInfiniteFadeKeepsTheAlphaInTheChannelRange)
{
    auto clear = Picture("red", {32, 32}, {16, 16}, false);
    clear->SetColor({0, 255, 255, 255});
    clear->SetTransparency(std::numeric_limits<float>::infinity());
    clear->DrawGame(renderer);
    EXPECT_EQ(Pixel(32, 32), Black);

    auto full = Picture("red", {96, 96}, {16, 16}, false);
    full->SetTransparency(std::numeric_limits<float>::infinity());
    full->DrawGame(renderer);
    EXPECT_EQ(Pixel(96, 96), 0xFF0000u);
}

TEST_F(DrawPixelTest, GroupDrawsItsShownStatesFirstOnTop)
{
    auto red = Picture("red", {40, 40}, {32, 32}, false);
    auto blue = Picture("blue", {56, 40}, {32, 32}, false);
    auto hiddenFading = Picture("blue", {40, 90}, {16, 16}, true);
    auto hidden = Picture("red", {90, 90}, {16, 16}, true);
    hiddenFading->SetTransparency(1.0f);
    auto g = kx::test::MakeGroup({red, blue, hiddenFading, hidden});
    g->DrawGame(renderer);
    EXPECT_EQ(Pixel(48, 40), 0xFF0000u); // the overlap shows the first state
    EXPECT_EQ(Pixel(66, 40), 0x0000FFu);
    EXPECT_EQ(Pixel(40, 90), 0x0000FFu);
    EXPECT_EQ(Pixel(90, 90), Black);
}

TEST_F(DrawPixelTest, CursorCarriesTheStateScaledToItsWidth)
{
    qe::CCursor cursor;
    cursor.SetPointerSource([] { return Vector<int>(64, 64); });
    auto state = Picture("blue", {0, 0}, {50, 200}, false);
    cursor.SetCursorObject(state.get());
    cursor.SetObjectWidth(100); // a scale of 0.5: 25 x 100 around the pointer
    cursor.Draw(renderer);
    EXPECT_EQ(Pixel(64, 20), 0x0000FFu);
    EXPECT_EQ(Pixel(74, 64), 0x0000FFu);
    EXPECT_EQ(Pixel(80, 64), Black);
    EXPECT_EQ(Pixel(64, 10), Black);
}

TEST_F(DrawPixelTest, EditorViewShowsInvisibleThingsOnlyWhileSelected)
{
    auto shy = Picture("red", {32, 32}, {32, 32}, false);
    shy->RaiseFlag(qe::CBaseSceneObject::FlagInvisible);
    shy->DoDrawForEditor(renderer);
    EXPECT_EQ(Pixel(32, 32), Black);
    shy->SetSelected(true);
    shy->DoDrawForEditor(renderer);
    const uint32_t faint = Pixel(32, 32);
    EXPECT_NEAR(int(faint >> 16), 100, 2); // alpha 100 over black
    EXPECT_EQ(faint & 0xFFFF, 0u);
    // The selection frame along its left edge, as faint as the object.
    EXPECT_EQ(Pixel(15, 32), 0x646464u);

    // An area's outline: yellow edges and white corner squares.
    auto area = kx::test::MakeArea({{70, 70}, {120, 70}, {120, 120}});
    area->SetSelected(true);
    area->DoDrawForEditor(renderer);
    EXPECT_EQ(Pixel(95, 70), 0xFFFF00u);
    EXPECT_EQ(Pixel(121, 121), 0xFFFFFFu);
    EXPECT_EQ(Pixel(80, 100), Black);
}

// Keeps where the renderer was asked to lay text out.
class RecordingText final : public kx::graphics::ITextRender {
public:
    bool RenderText(kx::graphics::CRenderer&, kx::graphics::CRenderStateStack&, const kx::graphics::CFont&,
                    const std::u16string_view& text, kx::misc::Rect<int>& rect, uint32_t, int,
                    const kx::graphics::Color&, const kx::graphics::Color&, const kx::graphics::Color&,
                    const kx::graphics::Color&, int, int) override
    {
        texts.emplace_back(text);
        boxes.push_back(rect);
        return true;
    }
    std::vector<std::u16string> texts;
    std::vector<kx::misc::Rect<int>> boxes;
};

TEST_F(DrawPixelTest, CursorHintEndsAtTheWorkAreasRightEdge)
{
    RecordingText text;
    renderer->SetTextRender(&text);
    const kx::test::CompiledFont font = kx::test::CompileFont(kx::test::TestFontXml());
    qe::CCursor cursor;
    cursor.SetPointerSource([] { return Vector<int>(90, 40); });
    cursor.SetWorkAreaSize({100, 100});
    cursor.SetHintText(u"abab");
    cursor.Draw(renderer); // no font: no hint
    cursor.SetHintFont(&font.font);
    cursor.SetDisableHints(true);
    cursor.Draw(renderer);
    EXPECT_TRUE(text.texts.empty());

    cursor.SetDisableHints(false);
    cursor.Draw(renderer);
    const int width = int(font.font.GetStringWidth(u"abab"));
    ASSERT_EQ(text.texts.size(), 1u);
    EXPECT_EQ(text.texts[0], u"abab");
    EXPECT_EQ(text.boxes[0].X, 100 - width);
    EXPECT_EQ(text.boxes[0].Y, 50);
    renderer->SetTextRender(nullptr);
}

// A level in play hides the outlines of its scenes' areas (the editor's view of them): the game's level script
// switches them off, and nothing of the area reaches the screen; switched on, its edges and corners do.
TEST_F(DrawPixelTest, AreasOfALevelInPlayDrawNoOutline)
{
    qe::CLevelPtrT level(new qe::CLevel());
    qe::CScenePtrT scene(new qe::CScene("garden"));
    level->InsertScene(scene, nullptr);
    scene->SetParentLevel(level.get());
    scene->InsertArea(kx::test::MakeArea({{30, 30}, {90, 30}, {90, 100}, {30, 100}}), nullptr);

    level->SetShowChildSceneAreas(false);
    scene->DrawGame(renderer);
    for (const auto& [x, y] : {std::pair{60, 30}, {90, 60}, {30, 30}, {90, 100}})
        EXPECT_EQ(Pixel(x, y), Black) << x << "," << y;

    level->SetShowChildSceneAreas(true);
    scene->DrawGame(renderer);
    EXPECT_NE(Pixel(60, 30) | Pixel(60, 29), Black); // an edge (a line on a pixel edge may light either row)
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu);             // a corner's handle
}

// The hint of the object the pointer rests on is drawn under the game cursor: nothing before the level focuses the
// object, its hint at the pointer plus the hint offset after.
TEST_F(DrawPixelTest, HoverHintShowsUnderTheGameCursor)
{
    kx::test::CompiledFont font = kx::test::CompileFont(kx::test::TestFontXml());
    font.font.Texture = kx::core::CTextureManager::Instance().GetItem("white");
    ASSERT_NE(font.font.Texture, nullptr);
    qe::CCursor& cursor = *qe::CCursor::Instance();
    cursor.SetPointerSource([] { return Vector<int>(30, 40); });
    cursor.SetWorkAreaSize({float(Size), float(Size)});
    cursor.SetHintFont(&font.font);

    qe::CLevelPtrT level(new qe::CLevel());
    qe::CScenePtrT scene(new qe::CScene("garden"));
    level->InsertScene(scene, nullptr);
    scene->SetParentLevel(level.get());
    qe::CBaseSceneObjectPtrT key = Picture("red", {100, 100}, {20, 20}, false);
    key->SetHint(u"ab");
    scene->InsertObject(key, nullptr);

    cursor.Draw(renderer);
    EXPECT_EQ(Pixel(44, 55), Black);
    level->UpdateFocusedObject(key.get());
    EXPECT_EQ(cursor.GetHintText(), u"ab");
    cursor.Draw(renderer);
    // "a" from (40, 50): the pointer at (30, 40) and the offset (10, 10); "b" follows after its advance.
    EXPECT_EQ(Pixel(44, 55), 0xFFFFFFu);
    EXPECT_EQ(Pixel(55, 55), 0xFFFFFFu);
    EXPECT_EQ(Pixel(36, 55), Black);

    level->UpdateFocusedObject(nullptr);
    cursor.SetHintFont(static_cast<const kx::graphics::CFont*>(nullptr));
    cursor.SetPointerSource(nullptr);
}

} // namespace
