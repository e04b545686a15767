// The Flash movie host: inert on this platform (no control), and its play states, nested pauses and the
// "pause_count" variable with a stand-in control.

#include "graphics/video/Flash.h"
#include "platform/FlashControl.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/VideoFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using kx::graphics::CFlash;
using kx::test::VideoEnvironment;

// Shared between a test and the fakes it causes to be made: the fakes append to calls and
// variables, while the test sets acceptMovies and playing to steer what the fakes answer.
struct ControlLog {
    std::vector<std::string> calls;
    std::map<std::u16string, std::u16string> variables;
    bool acceptMovies = true;
    bool playing = false;
};
// Null except between SetUp and TearDown of FlashControlTest. FakeControl dereferences it without
// a check, so a fake may only be used within that span.
ControlLog* g_log = nullptr;

class FakeControl final : public kx::platform::IFlashControl {
public:
    bool LoadMovie(const std::u16string& path) override
    {
        g_log->calls.push_back("load");
        // Only a path starting with a slash is accepted, so a load of "intro.swf" succeeds only if
        // the name was made absolute on its way here. The path must not be empty, as front() needs
        // a character.
        return g_log->acceptMovies && path.front() == u'/';
    }
    void Play() override { g_log->calls.push_back("play"), g_log->playing = true; }
    void StopPlay() override { g_log->calls.push_back("stopplay"), g_log->playing = false; }
    void GotoFrame(int frame) override { g_log->calls.push_back("goto " + std::to_string(frame)); }
    bool IsPlaying() override { return g_log->playing; }
    void SetVariable(const std::u16string& name, const std::u16string& value) override
    {
        g_log->variables[name] = value;
    }
    // Looking up a name that was never set inserts it with an empty value, so the read also adds
    // an entry to the map.
    std::u16string GetVariable(const std::u16string& name) override { return g_log->variables[name]; }
    void SetRect(int, int) override {}
    // Writes the first pixel alone, which is enough for a test to recognise the drawing in the
    // uploaded texture. The buffer must hold at least one pixel.
    void Draw(uint32_t* pixels, int width, int height) override { pixels[0] = 0xFF00FF00u; }
};

std::unique_ptr<kx::platform::IFlashControl> MakeFake() { return std::make_unique<FakeControl>(); }

TEST(FlashTest, WithoutAControlEverythingIsInertAndSaidOnce)
{
    // The capture has to exist before the first movie is made, or the message counted at the end
    // could be missed.
    kx::test::CLogCapture log;
    CFlash movie(u"menu.swf", 200, 100, "menu_music");
    CFlash other(u"", 0, 0, "");
    EXPECT_FALSE(movie.HasControl());
    EXPECT_EQ(movie.GetTexture(true), nullptr);
    EXPECT_EQ(movie.GetSize().X, 0);
    EXPECT_EQ(movie.GetVariable(u"pause_count"), u"");
    movie.SetVariable(u"x", u"1");
    movie.Play();
    movie.Update();
    EXPECT_EQ(movie.GetPlayState(), CFlash::StateStopped);
    CFlash::PauseAllMovies(true);
    CFlash::PauseAllMovies(false);
    movie.Stop();
    EXPECT_EQ(movie.GetPauseCount(), 0);
    // Once in the log, however many movies are made.
    EXPECT_EQ(log.Count("Flash movies are not supported"), 1) << log.Text();
}

class FlashControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is in place before the factory is installed, so no fake can be made without one.
        g_log = &control;
        CFlash::SetControlFactory(&MakeFake);
        kx::graphics::IVideoSound::Set(&sound);
    }
    void TearDown() override
    {
        // Movies are locals of the test bodies, so they are destroyed before this runs, while
        // g_log still points at a live log.
        CFlash::SetControlFactory(nullptr);
        g_log = nullptr;
    }
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    VideoEnvironment env;
    ControlLog control;
    kx::test::RecordingVideoSound sound;
};

TEST_F(FlashControlTest, NestedPausesAndThePauseCountVariable)
{
    CFlash movie(u"intro.swf", 64, 32, "theme");
    ASSERT_EQ(movie.GetPlayState(), CFlash::StatePlaying);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play theme -2 -2 -2 -2 -2"}));
    ASSERT_NE(movie.GetTexture(true), nullptr);
    EXPECT_EQ(VideoEnvironment::Uploaded(*movie.GetTexture(false))[0], 0xFF00FF00u);

    // The count goes 1 here, 2 with Pause, 1 with the first Resume and 0 with
    // PauseAllMovies(false); only the return to 0 sets the movie playing again.
    CFlash::PauseAllMovies(true);
    EXPECT_EQ(control.variables[u"pause_count"], u"1");
    movie.Pause();
    EXPECT_EQ(movie.GetPlayState(), CFlash::StatePaused);
    movie.Resume();
    EXPECT_EQ(movie.GetPlayState(), CFlash::StatePaused); // one pause still in force
    CFlash::PauseAllMovies(false);
    EXPECT_EQ(movie.GetPlayState(), CFlash::StatePlaying);
    EXPECT_EQ(control.variables[u"pause_count"], u"0");
    movie.Resume(); // an extra resume keeps the count at 0
    EXPECT_EQ(movie.GetPauseCount(), 0);
    // Two pauses and three resumes reach the sound as one of each: it is told only when the count
    // leaves 0 and when it comes back to 0.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play theme -2 -2 -2 -2 -2", "pause 7", "resume 7"}));
}

TEST_F(FlashControlTest, RejectedMovieKeepsTheOldOneStoppedAndAnEndedMovieStopsItsSound)
{
    CFlash movie(u"intro.swf", 64, 32, "theme");
    kx::graphics::CTexture* texture = movie.GetTexture(false);
    // Switched off only after the first movie has loaded, since the fake reads the flag at each
    // load.
    control.acceptMovies = false;
    movie.LoadMovie(u"broken.swf", 10, 10, "other");
    EXPECT_EQ(movie.GetPlayState(), CFlash::StateStopped);
    EXPECT_EQ(movie.GetSize().X, 64);
    EXPECT_EQ(movie.GetTexture(false), texture);
    EXPECT_EQ(sound.calls.back(), "stop 7");

    control.acceptMovies = true;
    movie.LoadMovie(u"next.swf", 64, 32, "theme");
    EXPECT_EQ(movie.GetPlayState(), CFlash::StatePlaying);
    // The fake does not notify the movie of this; the state is checked after Update, which has to
    // notice that the control no longer plays.
    control.playing = false; // the movie reached its end
    movie.Update();
    EXPECT_EQ(movie.GetPlayState(), CFlash::StateStopped);
    EXPECT_EQ(sound.calls.back(), "stop 7");
}

} // namespace
