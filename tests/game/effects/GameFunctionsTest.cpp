// The game's script functions from the engine side: the bordered clip's bands, the scene effects they attach,
// the truncated volumes and the formatter's limit.

#include "EffectClock.h"

#include "anim/Clip.h"
#include "anim/TextObject.h"
#include "game/player/options/GameOptions.h"
#include "game/script/GameFunctions.h"
#include "gui/Widget.h"
#include "tests/anim/ClipFixtures.h"
#include "tests/gui/LabelFont.h"
#include "tests/gui/RenderFixture.h"
#include "tests/support/core/ScratchFolder.h"

using namespace kx;
using misc::Vector;

namespace {

struct BorderedClip : test::DrawFixture {
    // The filled bands, as "x,y..x,y" in design pixels (vertex positions are pixel centres, half a pixel off).
    // The batcher joins the fills into one list of triangles, six corners per band.
    std::vector<std::string> Bands() const
    {
        std::vector<std::string> out;
        for (const auto& d : api->Device()->draws)
            for (uint32_t first = 0; first + 6 <= d.vertexCount; first += 6) {
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (uint32_t i = first; i < first + 6; ++i) {
                    const auto& v = d.Vertex(i);
                    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
                }
                out.push_back(std::to_string(int(x0 + 0.5f)) + "," + std::to_string(int(y0 + 0.5f)) + ".." +
                              std::to_string(int(x1 + 0.5f)) + "," + std::to_string(int(y1 + 0.5f)));
            }
        return out;
    }
};

} // namespace

TEST_F(BorderedClip, CoversTheScreenAroundTheClip)
{
    misc::anim::CClip clip;
    clip.SetSize({101, 51}); // 100 x 50 once the edge pixel is taken off
    struct Case {
        float x, y;
        std::vector<std::string> bands;
    };
    const Case cases[] = {
        // top, left, right (to the full width past the edge), bottom (the full height past the edge)
        {200, 100, {"0,0..1024,100", "0,100..200,150", "300,100..1324,150", "0,150..1024,918"}},
        {0, 0, {"100,0..1124,50", "0,50..1024,818"}},
        {200, 800, {"0,0..1024,800"}}, // off the bottom: the top band only (past the edge too)
    };
    for (const Case& c : cases) {
        Frame([&] { game::RenderBorderedClip(renderer.get(), &clip, c.x, c.y, graphics::Color(255, 0, 0, 0)); });
        EXPECT_EQ(Bands(), c.bands) << c.x << "," << c.y;
    }
}

// With the label tests' font ("A" and "B" 10 wide, 20 high, lines 24 apart): the rectangle's height ends at the
// bottom of the last character, wrapped or not; the other fields stay.
TEST_F(BorderedClip, CalcTextDrawRectFitsTheHeightToTheLaidOutText)
{
    test::CLabelFont font;
    struct Case {
        const char16_t* text;
        misc::Rect<float> rect;
        unsigned int flags;
        float height;
    };
    const Case cases[] = {
        {u"AB", {10.7f, 20.9f, 200, 5}, 0, 20},        // one line: the glyph box's height from y 20
        {u"AB AB AB", {0, 0, 30, 5}, 0x8, 3 * 24 - 4}, // word wrap: three lines
    };
    for (const Case& c : cases) {
        const std::u16string text(c.text);
        misc::Rect<float> rect = c.rect;
        game::CalcTextDrawRect(renderer.get(), font.font, &text, rect, c.flags, unsigned(text.size()));
        EXPECT_EQ(rect.X, c.rect.X);
        EXPECT_EQ(rect.Width, c.rect.Width);
        EXPECT_FLOAT_EQ(rect.Height, c.height) << int(c.flags);
    }
    misc::Rect<float> untouched(1, 2, 3, 4);
    game::CalcTextDrawRect(renderer.get(), font.font, nullptr, untouched, 0, 0);
    EXPECT_EQ(untouched.Height, 4);
}

struct ScriptEffects : test::EffectClockFixture {};

TEST_F(ScriptEffects, SceneAndRemoveEffectsAndOptionShortcuts)
{
    boost::intrusive_ptr<gui::CWidget> widget(new gui::CWidget("w", 0, 0));
    widget->SetOffset(100, 100);
    widget->SetSize(50, 20);
    // No duration: the end scale about the widget's size point at once.
    game::AddEffectToWidget(widget.get(), 0, {-501, -501}, {1, 1}, {2, 2});
    EXPECT_EQ(widget->GetOffset(), Vector<float>(150, 180));
    EXPECT_FALSE(widget->HasAnyFlag(gui::CBaseWidget::FlagDisabled));
    game::AddRemoveEffectToWidget(widget.get(), 100);
    Step(99);
    widget->Update();
    EXPECT_FALSE(widget->HasAnyFlag(gui::CBaseWidget::FlagDead));
    Step(1);
    widget->Update();
    EXPECT_TRUE(widget->HasAnyFlag(gui::CBaseWidget::FlagDead));

    game::CGameOptions& options = game::CGameOptions::Instance();
    const float sound = options.GetSoundVolume(), music = options.GetMusicVolume();
    options.SetSoundVolume(0.75f);
    options.SetMusicVolume(99.9f);
    EXPECT_EQ(game::GetSoundVolume(), 0);
    EXPECT_EQ(game::GetMusicVolume(), 99);
    options.SetSoundVolume(sound);
    options.SetMusicVolume(music);

    EXPECT_EQ(game::MyStringFormatW(std::u16string(3000, u'a') + u"%s", u"b").size(), 2047u);
}

namespace {

// A story clip: two captions, a picture of the same id, and the phrase switch whose key points turn visible at
// 100, 600 and 1000 ms.
const char* const StoryClips = R"(<Clip id="story" x="0" y="0" w="300" h="200">
  <text id="caption" tx="one" vis="true" bnd="0 0 100 20"><kp t="0" c="-1"/></text>
  <text id="caption" tx="two" vis="true" bnd="0 0 100 20"><kp t="0" c="-1"/></text>
  <image id="picture" vis="true"><kp t="0" c="-1"/></image>
  <text id="__show_steps_object" vis="true" bnd="0 0 100 20">
    <kp t="0" c="16777215"/><kp t="100" c="-1"/><kp t="500" c="16777215"/><kp t="600" c="-1"/>
    <kp t="900" c="16777215"/><kp t="1000" c="-1"/><kp t="1400" c="-1"/>
  </text>
</Clip>)";

struct StoryClip : ::testing::Test {
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    misc::anim::CClip clip;
    StoryClip()
    {
        kx::test::LoadClipsXml(StoryClips);
        EXPECT_TRUE(clip.Load("story"));
    }
    ~StoryClip() override { misc::anim::CClipsLoader::Instance().Release(); }
};

} // namespace

TEST_F(StoryClip, ReplaceTextChangesEveryTextObjectOfTheId)
{
    EXPECT_TRUE(game::ReplaceTextInClipW(clip, "caption", u"three"));
    int changed = 0;
    for (const auto& object : clip.GetObjects())
        if (auto* text = dynamic_cast<misc::anim::CTextObject*>(object.get());
            text && text->GetId().view() == "caption")
            changed += text->GetTextW() == u"three";
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(game::ReplaceTextInClipW(clip, "picture", u"x")) << "only text objects";
    EXPECT_FALSE(game::ReplaceTextInClipW(clip, "nothing", u"x"));
}

TEST_F(StoryClip, NextAndPreviousPhraseStarts)
{
    struct Case {
        int time, next, previous;
    };
    const Case cases[] = {
        {50, 100, -1},    // before the first phrase
        {300, 600, -1},   // in the first phrase: no phrase before it
        {700, 1000, 100}, // in the second: back to the first
        {1200, -1, -1},   // after the last phrase start
    };
    for (const Case& c : cases) {
        clip.SetTime(c.time);
        EXPECT_EQ(game::GetNextClipPhraseTime(clip, false), c.next) << c.time;
        EXPECT_EQ(game::GetNextClipPhraseTime(clip, true), c.previous) << c.time;
    }
    misc::anim::CClip empty;
    EXPECT_EQ(game::GetNextClipPhraseTime(empty, false), -1);
}
