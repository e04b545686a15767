// Ambient sounds against a recording audio manager and a hand-driven clock.
#include "game/sound/BackgroundSounds.h"
#include "core/misc/Random.h"
#include "tests/game/RecordingAudio.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::CBackgroundSounds;
using kx::test::CManualTime;
using kx::test::CRecordingAudio;

class BackgroundSounds : public ::testing::Test {
protected:
    BackgroundSounds()
    {
        audio.now = &clock.elapsed;
        sounds.Init();
    }
    void Frame(double ms = 10)
    {
        clock.Advance(ms);
        sounds.Update();
    }
    // The sound that plays ends by itself.
    void EndPlaying() { audio.playing.clear(); }
    // Frames until the number of plays grows; the time of the new play, or -1 after limit ms.
    double RunUntilPlayed(double limit)
    {
        const size_t before = audio.plays.size();
        for (double t = 0; t < limit && audio.plays.size() == before; t += 10)
            Frame();
        return audio.plays.size() > before ? audio.plays.back().at : -1;
    }

    CManualTime clock;
    CRecordingAudio audio;
    CBackgroundSounds sounds{clock.time, &audio};
};

TEST_F(BackgroundSounds, FirstStartFollowsTheDelayAndTheScene)
{
    audio.declaredVolumes["birds"] = 80;
    const int birds = sounds.InsertSound("birds", 0, -1, -1, true);
    sounds.AddSceneInfoToSound(birds, "garden", 0.5f);
    const int wind = sounds.InsertSound("wind", -1, -1, -1, false);
    sounds.AddSceneInfoToSound(wind, "garden", 1);
    const int bell = sounds.InsertSound("bell", 30, -1, -1, false);
    sounds.AddSceneInfoToSound(bell, "garden", 1);
    EXPECT_EQ(wind, 1);
    EXPECT_TRUE(audio.plays.empty()) << "inserting plays nothing";
    sounds.UpdateSoundsVolume("garden");

    Frame();
    // Delay 0 starts at the first update, at factor times the declared volume, looping without end.
    ASSERT_EQ(audio.plays.size(), 1u);
    EXPECT_EQ(audio.plays[0].name, "birds");
    EXPECT_FLOAT_EQ(audio.plays[0].volume, 40);
    EXPECT_EQ(audio.plays[0].repeat, -1);
    // Delay -1 without a repeat range is gone at the first update; the others move down.
    ASSERT_EQ(sounds.GetSoundCount(), 2);
    EXPECT_STREQ(sounds.GetSound(1).name.c_str(), "bell");

    EXPECT_EQ(RunUntilPlayed(100), 30);
    EXPECT_EQ(audio.plays.back().repeat, -2) << "a sound without loop keeps its declared repeat count";

    // A delay -1 entry started by the script before the first update plays instead of vanishing.
    const int drum = sounds.InsertSound("drum", -1, -1, -1, false);
    sounds.AddSceneInfoToSound(drum, "garden", 1);
    sounds.ReplaySound(drum);
    EXPECT_EQ(audio.plays.back().name, "drum");
}

TEST_F(BackgroundSounds, SceneChangesStopAndRestartAtTheSceneFactor)
{
    const int river = sounds.InsertSound("river", 0, -1, -1, true);
    sounds.AddSceneInfoToSound(river, "bridge", 0.25f);
    sounds.AddSceneInfoToSound(river, "bank", 1);
    sounds.AddSceneInfoToSound(river, "bridge", 0.9f); // listed twice: the first factor holds

    sounds.UpdateSoundsVolume("house");
    Frame();
    EXPECT_TRUE(audio.plays.empty()) << "not audible in this scene";
    EXPECT_TRUE(sounds.GetSound(river).silent);

    // Silent since before its first start: its countdown goes on and starts it at the next update.
    sounds.UpdateSoundsVolume("bridge");
    EXPECT_TRUE(audio.plays.empty());
    Frame();
    ASSERT_EQ(audio.plays.size(), 1u);
    EXPECT_FLOAT_EQ(audio.plays[0].volume, 25);
    const uint32_t first = audio.plays[0].id;

    sounds.UpdateSoundsVolume("bank"); // audible in both: only the volume changes
    EXPECT_EQ(audio.plays.size(), 1u);
    EXPECT_FLOAT_EQ(audio.volumes[first], 100);

    sounds.UpdateSoundsVolume("house");
    EXPECT_EQ(audio.playing.count(first), 0u);
    EXPECT_TRUE(sounds.GetSound(river).silent);
    Frame();
    EXPECT_EQ(sounds.GetSoundCount(), 1) << "a silent sound stays";

    // Silent after it had started: it starts again at once.
    sounds.UpdateSoundsVolume("bridge");
    ASSERT_EQ(audio.plays.size(), 2u);
    EXPECT_FLOAT_EQ(audio.plays[1].volume, 25);
}

TEST_F(BackgroundSounds, RepeatsWaitARandomPauseWithinTheRange)
{
    const int owl = sounds.InsertSound("owl", 0, 5000, 10000, false);
    sounds.AddSceneInfoToSound(owl, "night", 1);
    sounds.UpdateSoundsVolume("night");
    Frame();
    ASSERT_EQ(audio.plays.size(), 1u);

    for (int repeat = 0; repeat < 3; ++repeat) {
        // The pause the next update draws, from the shared sequence's current seed.
        const uint32_t seed = kx::misc::BackgroundSoundsSeed() * 16807u;
        const float pause = 5000 + float((seed >> 16) & 0x7FFF) * (1.0f / 32767.0f) * 5000;
        ASSERT_GE(pause, 5000);
        ASSERT_LE(pause, 10000);

        EndPlaying();
        Frame(); // sees the end and draws the pause
        const double ended = clock.elapsed;
        EXPECT_EQ(kx::misc::BackgroundSoundsSeed(), seed);
        const double started = RunUntilPlayed(11000);
        ASSERT_GE(started, 0) << "repeat " << repeat << " never started";
        // Counted down by whole frames of 10 ms: the start is the first frame at or past the pause.
        EXPECT_GE(started - ended, pause);
        EXPECT_LT(started - ended, pause + 10);
    }

    // Without a usable range (max 1 or less, or min -1 or less) an ended sound is removed.
    const int once = sounds.InsertSound("crow", 0, 5000, 1, false);
    sounds.AddSceneInfoToSound(once, "night", 1);
    Frame();
    EndPlaying();
    Frame();
    Frame();
    ASSERT_EQ(sounds.GetSoundCount(), 1);
    EXPECT_STREQ(sounds.GetSound(0).name.c_str(), "owl");
}

TEST_F(BackgroundSounds, StopRemovesEveryEntryOfTheNameAndFailedStartsAreLogged)
{
    kx::test::CLogCapture log;
    for (const char* name : {"rain", "fire", "rain", "wind"}) {
        const int index = sounds.InsertSound(name, 0, -1, -1, true);
        sounds.AddSceneInfoToSound(index, "hall", 1);
    }
    audio.failing = {"fire"};
    sounds.UpdateSoundsVolume("hall");
    Frame();
    EXPECT_TRUE(log.Contains("[game][2]: background sound \"fire\" could not be started"));
    // The failed sound counts as ended: with no repeat range it is gone at the next update.
    Frame();
    ASSERT_EQ(sounds.GetSoundCount(), 3);

    sounds.Stop("rain");
    EXPECT_EQ(audio.stoppedNames, (std::vector<std::string>{"rain", "rain"}));
    EXPECT_EQ(sounds.GetSoundCount(), 3) << "entries go at the next update";
    Frame();
    ASSERT_EQ(sounds.GetSoundCount(), 1);
    EXPECT_STREQ(sounds.GetSound(0).name.c_str(), "wind");
}

// Without a sound card every start fails: a repeating sound says so once, not at every repeat.
TEST_F(BackgroundSounds, ARepeatingSoundThatCannotStartIsLoggedOnce)
{
    kx::test::CLogCapture log;
    const int birds = sounds.InsertSound("birds", 0, 40, 90, false);
    sounds.AddSceneInfoToSound(birds, "garden", 1);
    audio.failing = {"birds"};
    sounds.UpdateSoundsVolume("garden");
    for (int frame = 0; frame < 200; ++frame)
        Frame();
    EXPECT_EQ(log.Count("\"birds\" could not be started"), 1);
    EXPECT_EQ(sounds.GetSoundCount(), 1) << "it keeps trying";
}

TEST_F(BackgroundSounds, CapacityAndBadIndicesAreRefusedWithAWarning)
{
    kx::test::CLogCapture log;
    for (int i = 0; i < CBackgroundSounds::MaxSounds; ++i)
        ASSERT_EQ(sounds.InsertSound("s" + std::to_string(i), -1, -1, -1, false), i);
    EXPECT_EQ(sounds.InsertSound("one too many", -1, -1, -1, false), -1);
    for (int i = 0; i < CBackgroundSounds::MaxScenes + 1; ++i)
        sounds.AddSceneInfoToSound(0, "scene" + std::to_string(i), 1);
    EXPECT_EQ(sounds.GetSound(0).scenes.size(), size_t(CBackgroundSounds::MaxScenes));
    sounds.AddSceneInfoToSound(60, "x", 1);
    sounds.ReplaySound(-1);
    EXPECT_EQ(log.Count("CBackgroundSounds::"), 4);
    EXPECT_TRUE(audio.plays.empty());

    sounds.Init();
    EXPECT_EQ(sounds.GetSoundCount(), 0);
}

} // namespace
