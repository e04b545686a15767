// The logo sequence and the loading window on an injected clock: logos read and skipped, their fades and the
// press that skips one, the line that says each at its full colours; the loading started once the logos are over, the
// progress clip driven by the loading ratio and faded out, and the hand-over made once, by the story's end, by a click
// or at once in replay mode.

#include "EffectClock.h"

#include "anim/Clip.h"
#include "anim/ClipObject.h"
#include "anim/ClipsLoader.h"
#include "game/loading/LoadWindow.h"
#include "game/widgets/Branch.h"
#include "gui/widgets/ClipWidget.h"
#include "tests/gui/RenderFixture.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <jpeglib.h>

using namespace kx;
using graphics::Color;
using gui::CBaseWidget;
using misc::Vector;

namespace {

kx::test::Bytes SolidJpeg(uint32_t w, uint32_t h)
{
    return kx::test::WriteJpeg(w, h, 3, kx::test::Bytes(size_t(w) * h * 3, 200));
}

struct LogoSequence : test::DrawFixture {
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    double clock = 0;
    core::CTimeManager manager{[this] { return clock; }};
    boost::intrusive_ptr<gui::CBaseWindow> window{new gui::CBaseWindow("loading")};

    void SetUp() override
    {
        test::DrawFixture::SetUp();
        Step(20);
        kx::test::WriteFile("branch/logo1.jpg", SolidJpeg(40, 20));
        kx::test::WriteFile("branch/logo3.jpg", SolidJpeg(2, 20)); // too narrow: skipped
        kx::test::WriteFile("branch/logo4.jpg", SolidJpeg(30, 10));
        kx::test::WriteFile("branch/logo5.jpg", std::string_view("not a picture"));
        window->SetSize(1024, 768);
    }
    void Step(double ms)
    {
        clock += ms;
        manager.Update();
    }
    void Tick(double ms)
    {
        Step(ms);
        window->Update();
    }
};

} // namespace

TEST_F(LogoSequence, LogosFadeInStayFadeOutAndAPressSkipsOne)
{
    boost::intrusive_ptr<game::CBranch> branch(new game::CBranch());
    window->AddWidget(branch);
    EXPECT_EQ(branch->GetLogoCount(), 2u) << "missing, narrow and unreadable pictures are skipped";
    EXPECT_EQ(branch->GetSize(), Vector<float>(1024, 768)) << "the sequence covers its parent";
    const gui::CImageWidget& image = branch->GetImageWidget();
    EXPECT_EQ(image.GetSize(), Vector<float>(40, 20));
    EXPECT_EQ(image.GetOffset(), Vector<float>(492, 374)) << "centred on the design resolution";

    struct Step {
        double advance;
        int alpha;
    };
    // Updates before the sequence was first drawn, and the time its first drawing took (shaders made on a loaded
    // machine), are not the logo's time.
    Tick(6000);
    EXPECT_EQ(image.GetColor(), Color(0, 255, 255, 255));
    Frame([&] { window->Draw(renderer.get()); });
    for (const Step& s : {Step{3000, 0}, Step{500, 127}, Step{1500, 255}, Step{1500, 127}}) {
        Tick(s.advance);
        EXPECT_EQ(image.GetColor(), Color(s.alpha, 255, 255, 255)) << "after " << s.advance;
    }
    // The window's colour does not tint the logos.
    window->SetColor(Color(0, 0, 0, 0));
    Frame([&] { window->Draw(renderer.get()); });
    const auto& draws = api->Device()->draws;
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].Vertex(0).diffuse, 0x7FFFFFFFu);

    Tick(500); // 4000 ms: the second logo, transparent at first
    EXPECT_EQ(image.GetSize(), Vector<float>(30, 10));
    EXPECT_EQ(image.GetColor().a, 0);
    Tick(300);
    EXPECT_EQ(image.GetColor().a, 76);

    // A press during the second logo's fade-in ends it; the next update (or a press) finishes the sequence.
    EXPECT_TRUE(branch->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, true));
    EXPECT_EQ(branch->GetLogoCount(), 0u);
    EXPECT_FALSE(branch->IsFinished());
    EXPECT_TRUE(branch->OnMouseDown({5, 5}, CBaseWidget::LeftButton, 0, true));
    EXPECT_TRUE(branch->IsFinished());
    EXPECT_EQ(image.GetColor(), Color(0, 0, 0, 0));
    EXPECT_FALSE(image.GetImage().GetTexture()) << "the dropped logos took their textures";
}

TEST_F(LogoSequence, EachLogoIsSaidOnceWhenItsColoursAreFull)
{
    kx::test::CLogCapture log;
    boost::intrusive_ptr<game::CBranch> branch(new game::CBranch());
    window->AddWidget(branch);
    Frame([&] { window->Draw(renderer.get()); });
    Tick(20); // its time starts
    Tick(500);
    EXPECT_EQ(log.Count("in full colour"), 0) << "half faded in";
    Tick(500);
    EXPECT_EQ(branch->GetImageWidget().GetColor().a, 255);
    EXPECT_EQ(log.Count("loading window: logo 1 in full colour"), 1);
    Tick(1000);
    EXPECT_EQ(log.Count("in full colour"), 1) << "said once while it stays";
    Tick(3000); // the second logo
    EXPECT_EQ(branch->GetImageWidget().GetSize(), Vector<float>(30, 10));
    Tick(1000);
    EXPECT_EQ(log.Count("loading window: logo 2 in full colour"), 1);
}

TEST_F(LogoSequence, WithoutLogosTheSequenceEndsAtItsFirstUpdate)
{
    std::filesystem::remove_all("branch");
    boost::intrusive_ptr<game::CBranch> branch(new game::CBranch());
    window->AddWidget(branch);
    EXPECT_FALSE(branch->IsFinished());
    Tick(10);
    EXPECT_TRUE(branch->IsFinished());
}

namespace {

gui::CClipWidget* ClipChild(const char* id, const char* clipId)
{
    auto* widget = new gui::CClipWidget(id, 0, 0);
    widget->GetClip().Load(clipId);
    return widget;
}

struct LoadingWindow : test::EffectClockFixture {
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    int loads = 0, handOvers = 0;
    bool loaded = false, profiles = false;
    float ratio = 0;
    boost::intrusive_ptr<game::CLoadWindow> window;
    gui::CClipWidget* progress = nullptr;

    LoadingWindow()
    {
        kx::test::WriteFile("clips/bar.xml", std::string_view(R"(<?xml version="1.0"?><Clip id="bar" w="100" h="10">
  <image id="fill" vis="true" at="0"><kp t="0" c="-1"/><kp t="1000" c="-1"/></image></Clip>)"));
        kx::test::WriteFile("clips/story.xml", std::string_view(R"(<?xml version="1.0"?><Clip id="story" w="100" h="10">
  <image id="text" vis="true" at="0"><kp t="0" c="-1"/><kp t="3000" c="-1"/></image>
  <image id="stars" vis="true" at="1"><kp t="0" c="-1"/><kp t="9000" c="-1"/></image></Clip>)"));
        kx::test::WriteFile("clips/loop.xml", std::string_view(R"(<?xml version="1.0"?><Clip id="loop" w="100" h="10">
  <image id="spin" vis="true" at="1"><kp t="0" c="-1"/><kp t="500" c="-1"/></image></Clip>)"));
        misc::anim::CClipsLoader::Instance().Load();
    }
    ~LoadingWindow() override
    {
        window.reset();
        misc::anim::CClipsLoader::Instance().Release();
    }
    void Open(bool replay, const char* storyClip, bool withProgress = true)
    {
        game::CLoadWindow::Host host;
        host.load = [this] { ++loads, loaded = true; };
        host.isLoaded = [this] { return loaded; };
        host.loadingRatio = [this] { return ratio; };
        host.hasProfiles = [this] { return profiles; };
        host.finished = [this] { ++handOvers; };
        window = new game::CLoadWindow(replay, host, manager.GetRootGroup());
        window->Load(core::CSettingsGroup::Empty(), core::CSettingsGroup::Empty());
        if (withProgress) {
            progress = ClipChild("loading_progress", "bar");
            window->AddWidget(progress);
        }
        if (storyClip)
            window->AddWidget(ClipChild("loading_story", storyClip));
    }
    void Frame(double ms)
    {
        Step(ms);
        window->Update();
    }
    bool Click() { return window->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, false); }
};

} // namespace

TEST_F(LoadingWindow, ProgressFollowsTheLoadingFadesOutAndTheStoryEndHandsOverOnce)
{
    Open(false, "story");
    EXPECT_EQ(window->GetColor(), Color(0, 0, 0, 0));
    ratio = 0.25f;
    Frame(0); // no logos: the sequence ends, and the loading starts in the same frame
    EXPECT_TRUE(window->GetBranch()->IsFinished());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(window->GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(window->GetProgressWidget(), progress);
    EXPECT_EQ(progress->GetClip().GetObjects().front()->GetTime(), 250);
    // The frame that ran the loading was long (a slow machine): that time is not the story's, nor the fade's.
    Frame(5000);
    EXPECT_EQ(handOvers, 0);
    EXPECT_EQ(progress->GetColor().a, 255);
    ratio = 1;
    Frame(500);
    EXPECT_EQ(progress->GetClip().GetObjects().front()->GetTime(), 1000) << "the progress clip's time is the ratio's";
    EXPECT_EQ(progress->GetColor().a, 128);
    Click(); // not faded out yet
    EXPECT_EQ(handOvers, 0);
    Frame(500);
    EXPECT_EQ(progress->GetColor().a, 0);
    EXPECT_TRUE(window->IsFadedOut());
    Click(); // no profile yet
    EXPECT_EQ(handOvers, 0);
    Frame(1000);
    EXPECT_EQ(progress->GetColor().a, 0) << "stays transparent";
    Frame(999);
    EXPECT_EQ(handOvers, 0);
    Frame(1); // the story's 3000 ms are over
    EXPECT_EQ(handOvers, 1);
    profiles = true;
    Click();
    Frame(100);
    EXPECT_EQ(handOvers, 1) << "once only";
    EXPECT_EQ(loads, 1);
}

TEST_F(LoadingWindow, AClickAfterTheFadeWithAProfileHandsOverOnce)
{
    Open(false, "story");
    profiles = true;
    Frame(0);
    Frame(0);
    Frame(1000);
    ASSERT_TRUE(window->IsFadedOut());
    Click();
    EXPECT_EQ(handOvers, 1);
    Frame(5000); // the story ends as well
    Click();
    EXPECT_EQ(handOvers, 1);
}

TEST_F(LoadingWindow, ASlowFramePastTheFadeAndTheStoryHandsOverWithTheBarGone)
{
    Open(false, "story");
    Frame(0);
    Frame(0);
    Frame(900);
    ASSERT_FALSE(window->IsFadedOut());
    Frame(4000);
    EXPECT_EQ(handOvers, 1);
    EXPECT_TRUE(window->IsFadedOut());
    EXPECT_EQ(progress->GetColor().a, 0);
}

TEST_F(LoadingWindow, ReplayLoopingStoriesAndMissingClipsFinishAtTheRightFrame)
{
    struct Case {
        bool replay;
        const char* story;
        bool progress;
        int handOversAfterFirstFrame;
    };
    const Case cases[] = {
        {true, "story", true, 1},   // replay mode: no waiting
        {false, "loop", true, 1},   // a story of looping objects has length -1
        {false, nullptr, true, 1},  // no story: at once
        {false, "story", true, 0},  // the story plays on
        {false, "story", false, 0}, // no progress bar: only the story's end finishes
    };
    for (const Case& c : cases) {
        handOvers = 0, loads = 0, loaded = false;
        Open(c.replay, c.story, c.progress);
        Frame(0);
        EXPECT_EQ(handOvers, c.handOversAfterFirstFrame) << c.replay << " " << (c.story ? c.story : "-");
        if (!c.progress) {
            profiles = true;
            Frame(0);
            Frame(2000);
            Click();
            EXPECT_FALSE(window->IsFadedOut());
            EXPECT_EQ(handOvers, 0);
            Frame(1000);
            EXPECT_EQ(handOvers, 1);
        }
    }
    EXPECT_EQ(game::CLoadWindow::ClipLength(misc::anim::CClip()), -1);
}
