// The audio manager on OpenAL Soft's null output: ids, limits, fades, repeats, pauses, volumes, priorities.
#include "tests/sound/SoundTestBase.h"
#include "tests/support/core/BoxRecorder.h"
#include "tests/support/core/LogCapture.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"

#include "sound/openal/OpenALChannel.h"
#include "sound/openal/OpenALPool.h"

#include <cmath>

using kx::test::CSoundTest;

namespace {

class AudioManager : public CSoundTest {};

} // namespace

TEST_F(AudioManager, IdsStartAtOneAndAFailedStartStillUsesItsId)
{
    ASSERT_TRUE(m_audio->IsAudioAvailable());
    Declare({{"click", "short.ogg"}, {"broken", "junk.ogg"}, {"absent", "no/such.ogg"}, {"picture", "picture.png"}});
    EXPECT_TRUE(m_audio->IsSound("click"));
    // A missing file, or one of another kind, leaves the declaration out, and a Play of it can say why.
    for (const auto& [id, problem] : {std::pair{"absent", "its file \"no/such.ogg\" is missing"},
                                      std::pair{"picture", "its file \"picture.png\" is not an Ogg Vorbis file"}}) {
        EXPECT_FALSE(m_audio->IsSound(id));
        const std::string* said = m_audio->GetFileProblem(id);
        ASSERT_NE(said, nullptr) << id;
        EXPECT_EQ(*said, problem);
    }
    EXPECT_EQ(m_audio->GetFileProblem("broken"), nullptr);
    EXPECT_EQ(m_audio->Play("click"), 1u);
    EXPECT_EQ(m_audio->Play("nothing"), 0u); // unknown names take no id
    EXPECT_EQ(m_audio->Play("broken"), 0u);  // the file cannot be decoded: id 2 is spent
    EXPECT_EQ(m_audio->Play("click"), 3u);
    EXPECT_EQ(m_audio->GetSoundCount(), 2u);
}

TEST_F(AudioManager, The65thSoundIsRefusedUntilOneEnds)
{
    kx::test::CLogCapture log;
    Declare({{"loop", "long.ogg"}});
    std::vector<uint32_t> ids;
    for (int i = 0; i < 64; ++i)
        ids.push_back(m_audio->Play("loop"));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    EXPECT_EQ(kx::sound::COpenALPool::Instance()->GetBusyChannelCount(), 64);
    // One box says it; the refusals after it are logged (PlaysPastTheLimitShowOneBoxInARun).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_audio->Play("loop"), 0u);
    EXPECT_EQ(log.Count("caption: Error"), 1);
    EXPECT_EQ(log.Count("][message][1]: caption: Error\nmessage: Total number of concurrently playing sounds exceeded "
                        "allowed maximum (64)."),
              1);
    EXPECT_TRUE(m_audio->Stop(ids[10], 0));
    Frame(20); // the stopped sound leaves and frees its channel
    EXPECT_NE(m_audio->Play("loop"), 0u);
}

// A looping sound played at every frame past the limit: one box in the run, then warnings that name the sound, the
// first in full and the rest counted, so that no script can hold the player in boxes.
TEST_F(AudioManager, PlaysPastTheLimitShowOneBoxInARun)
{
    kx::test::CBoxRecorder boxes;
    // The log's clock stands still: the count lines come when the counts are flushed, not when 10 s have passed.
    struct StillClock {
        StillClock()
        {
            kx::diag::CLogger::Instance().SetTickSource([] { return 5000u; });
        }
        ~StillClock() { kx::diag::CLogger::Instance().SetTickSource(nullptr); }
    } still;
    kx::test::CLogCapture log;
    Declare({{"loop", "long.ogg", "", 100, 0, -1}, {"click", "short.ogg"}});
    for (int i = 0; i < 64; ++i)
        ASSERT_NE(m_audio->Play("loop"), 0u);
    for (int frame = 0; frame < 200; ++frame) {
        EXPECT_EQ(m_audio->Play("loop"), 0u);
        EXPECT_EQ(m_audio->Play("click"), 0u);
    }
    EXPECT_EQ(boxes.Shown(), std::vector<std::string>{
                                 "Error|Total number of concurrently playing sounds exceeded allowed maximum (64)."});
    kx::diag::FlushRepeatedReports();
    for (const char* id : {"loop", "click"}) {
        const std::string said = "sound \"" + std::string(id) + "\" is not played: all 64 channels are playing";
        EXPECT_EQ(log.Count("[sound][2]: " + said), 1) << log.Text();
        EXPECT_TRUE(log.Contains("[sound][2]: repeated 199 times in the last 1 s: " + said + "\n")) << log.Text();
    }
}

TEST_F(AudioManager, StopWithATimeFadesToSilenceThenEnds)
{
    Declare({{"music", "long.ogg", "music"}});
    const uint32_t id = m_audio->Play("music");
    ASSERT_NE(id, 0u);
    EXPECT_FLOAT_EQ(Gain(id), 1.0f);
    EXPECT_TRUE(m_audio->Stop(id, 1000));
    Frame(500);
    EXPECT_NEAR(m_audio->GetVolume(id), 50, 1);
    EXPECT_NEAR(Gain(id), 0.5f, 0.011f);
    Frame(600);
    Frame(20);
    EXPECT_FALSE(m_audio->IsSound(id));
    EXPECT_FALSE(m_audio->Stop(id, 0));
}

TEST_F(AudioManager, StopGroupKeepsFullVolumeUntilTheEnd)
{
    Declare({{"a", "long.ogg", "ambience"}, {"b", "long.ogg", "music"}});
    const uint32_t a = m_audio->Play("a");
    const uint32_t b = m_audio->Play("b");
    m_audio->StopGroup("ambience", 1000);
    Frame(900);
    EXPECT_FLOAT_EQ(Gain(a), 1.0f);
    Frame(200);
    Frame(20);
    EXPECT_FALSE(m_audio->IsSound(a));
    EXPECT_TRUE(m_audio->IsSound(b));
}

TEST_F(AudioManager, VolumeFadesAddUpAndADelayedChangeWaits)
{
    Declare({{"m", "long.ogg"}});
    const uint32_t id = m_audio->Play("m");
    m_audio->SetVolume(id, 50, 1000, 0);
    Frame(500);
    EXPECT_NEAR(m_audio->GetVolume(id), 75, 0.5);
    m_audio->SetVolume(id, 100, 0, 0); // cancels the fade
    Frame(600);
    EXPECT_FLOAT_EQ(m_audio->GetVolume(id), 100);
    m_audio->ChangeVolume(id, -30, 0, 500); // no duration, after 500 ms
    m_audio->ChangeVolume(id, -20, 200, 0);
    Frame(100);
    EXPECT_NEAR(m_audio->GetVolume(id), 90, 0.5);
    Frame(390);
    EXPECT_NEAR(m_audio->GetVolume(id), 80, 0.5);
    Frame(10);
    EXPECT_NEAR(m_audio->GetVolume(id), 50, 0.5);
    m_audio->ChangeVolume(id, -500, 100, 0);
    Frame(200);
    EXPECT_FLOAT_EQ(m_audio->GetVolume(id), 0); // kept inside 0..100
}

TEST_F(AudioManager, RepeatCountPlaysTheFileThatManyTimes)
{
    Declare({{"tick", "short.ogg", "", 100, 0, 3}});
    const uint32_t id = m_audio->Play("tick");
    ASSERT_NE(id, 0u);
    std::vector<int> seen;
    ASSERT_TRUE(RunUntil([&] {
        if (!m_audio->IsSound(id))
            return true;
        const int repeat = m_audio->GetRepeatCount(id);
        if (seen.empty() || seen.back() != repeat)
            seen.push_back(repeat);
        return false;
    }));
    // That the passes are heard, each whole, is the wave writer's test: the null output mixes the time a loaded
    // machine held it up at once, so the time this thread saw pass says nothing of the audio played.
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(AudioManager, EndlessRepeatLoopsAndReportsThePositionInsideTheLoop)
{
    Declare({{"tick", "short.ogg", "", 100, 0, -1}});
    const uint32_t id = m_audio->Play("tick");
    ASSERT_TRUE(m_audio->IsSound(id));
    const kx::sound::CSound* sound = m_audio->GetSound(id);
    // Past two passes of 0.1 s, the channel's position keeps growing across the wraps.
    EXPECT_TRUE(RunUntil([&] { return sound->GetChannel()->GetPosition() > 0.2; }, 30000));
    ASSERT_TRUE(m_audio->IsSound(id));
    EXPECT_LT(m_audio->GetPosition(id), 101.0);
    EXPECT_NEAR(m_audio->GetLength("tick"), 100.0, 1.0);
}

TEST_F(AudioManager, PausesNestAndGroupPausesDoNot)
{
    Declare({{"m", "long.ogg", "music"}});
    const uint32_t id = m_audio->Play("m");
    const kx::sound::CSound* sound = m_audio->GetSound(id);
    m_audio->PauseAll(true);
    m_audio->PauseAll(true);
    EXPECT_EQ(sound->GetPauseLevel(), 2);
    EXPECT_EQ(sound->GetChannel()->GetState(), kx::sound::COpenALChannel::Paused);
    m_audio->PauseAll(false);
    EXPECT_TRUE(sound->IsPaused());
    m_audio->PauseAll(false);
    EXPECT_FALSE(sound->IsPaused());
    EXPECT_EQ(sound->GetChannel()->GetState(), kx::sound::COpenALChannel::Playing);

    m_audio->Pause("music", true);
    m_audio->Pause("music", true);
    EXPECT_EQ(sound->GetPauseLevel(), 1);
    m_audio->Pause("music", false);
    EXPECT_FALSE(sound->IsPaused());
    EXPECT_FALSE(m_audio->PauseSound(999, true));
}

TEST_F(AudioManager, PausedFadesHoldAndADelayedStopKeepsCounting)
{
    Declare({{"m", "long.ogg"}});
    const uint32_t id = m_audio->Play("m");
    m_audio->SetVolume(id, 0, 1000, 0);
    Frame(250);
    m_audio->PauseSound(id, true);
    Frame(500);
    EXPECT_NEAR(m_audio->GetVolume(id), 75, 0.5);
    m_audio->PauseSound(id, false);
    Frame(250);
    EXPECT_NEAR(m_audio->GetVolume(id), 50, 0.5);

    const uint32_t other = m_audio->Play("m");
    m_audio->PauseSound(other, true);
    m_audio->GetSound(other)->Stop(2000); // paused, with a stop two seconds away
    Frame(1990);
    EXPECT_TRUE(m_audio->IsSound(other));
    Frame(20);
    Frame(20);
    EXPECT_FALSE(m_audio->IsSound(other));
}

TEST_F(AudioManager, SoundsStartedWhileTheClockIsPausedStartPaused)
{
    Declare({{"m", "long.ogg"}});
    m_time.Pause(true);
    const uint32_t id = m_audio->Play("m");
    EXPECT_EQ(m_audio->GetSound(id)->GetPauseLevel(), 1);
    m_time.Pause(false);
}

TEST_F(AudioManager, GroupAndGlobalVolumesScaleTheGain)
{
    Declare({{"m", "long.ogg", "music", 80}, {"fx", "long.ogg", "effects"}});
    EXPECT_FLOAT_EQ(m_audio->GetGroupVolume("music"), 100);
    EXPECT_FLOAT_EQ(m_audio->GetGroupVolume("unheard"), 100);
    const uint32_t m = m_audio->Play("m");
    const uint32_t fx = m_audio->Play("fx");
    EXPECT_FLOAT_EQ(Gain(m), 0.8f);
    m_audio->SetGroupVolume("music", 50);
    EXPECT_FLOAT_EQ(Gain(m), 0.4f);
    EXPECT_FLOAT_EQ(Gain(fx), 1.0f);
    m_audio->SetGlobalVolume(150); // kept at 100
    EXPECT_FLOAT_EQ(m_audio->GetGlobalVolume(), 100);
    m_audio->SetGlobalVolume(50);
    EXPECT_FLOAT_EQ(Gain(m), 0.2f);
    EXPECT_FLOAT_EQ(Gain(fx), 0.5f);
    m_audio->SetGroupVolume("new", 30); // an unknown group is made
    EXPECT_FLOAT_EQ(m_audio->GetGroupVolume("new"), 30);
    EXPECT_FLOAT_EQ(m_audio->GetMaxVolume(m), 80);
    // Not a number counts as silence instead of passing into the integer volume and the channel's gain.
    m_audio->SetGroupVolume("music", std::nanf(""));
    EXPECT_FLOAT_EQ(Gain(m), 0.0f);
    m_audio->SetGlobalVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(Gain(fx), 0.0f);
}

TEST_F(AudioManager, AHigherPriorityLowersTheOthersWhileItPlays)
{
    Declare({{"music", "long.ogg", "", 100, 0}, {"voice", "long.ogg", "", 100, 5}});
    m_audio->SetPriorityVolumeShift(5, -50);
    const uint32_t music = m_audio->Play("music");
    EXPECT_FLOAT_EQ(Gain(music), 1.0f); // no voice plays yet
    const uint32_t voice = m_audio->Play("voice");
    EXPECT_FLOAT_EQ(Gain(music), 0.5f);
    EXPECT_FLOAT_EQ(Gain(voice), 1.0f);
    EXPECT_FLOAT_EQ(m_audio->GetPriorityVolumeShift(0), -50);
    EXPECT_FLOAT_EQ(m_audio->GetPriorityVolumeShift(5), 0);
    m_audio->Stop(voice, 0);
    Frame(20);
    EXPECT_FLOAT_EQ(Gain(music), 1.0f);
    // Raising the music to the voice's priority takes it out of the shift.
    const uint32_t voice2 = m_audio->Play("voice");
    EXPECT_FLOAT_EQ(Gain(music), 0.5f);
    EXPECT_TRUE(m_audio->SetPriority(music, 7));
    EXPECT_FLOAT_EQ(Gain(music), 1.0f);
    EXPECT_EQ(m_audio->GetPriority(music), 7);
    EXPECT_NE(voice2, 0u);
}

TEST_F(AudioManager, ConcurrencyLimitsAndStartGaps)
{
    Declare({{"two", "long.ogg", "", 100, 0, 1, 2}, {"gap", "long.ogg", "", 100, 0, 1, -1, 100}});
    const uint32_t a = m_audio->Play("two");
    EXPECT_NE(m_audio->Play("two"), 0u);
    EXPECT_EQ(m_audio->Play("two"), 0u);
    m_audio->PauseSound(a, true); // a paused instance does not count
    const uint32_t c = m_audio->Play("two");
    EXPECT_NE(c, 0u);
    m_audio->PauseSound(a, false); // would exceed the limit: it ends instead
    Frame(20);
    EXPECT_FALSE(m_audio->IsSound(a));

    EXPECT_NE(m_audio->Play("gap"), 0u);
    Frame(50);
    EXPECT_EQ(m_audio->Play("gap"), 0u);
    Frame(60);
    EXPECT_NE(m_audio->Play("gap"), 0u);
}

TEST_F(AudioManager, LengthIsKnownAfterTheFirstPlayAndSeekingMovesThePosition)
{
    Declare({{"m", "long.ogg"}});
    EXPECT_DOUBLE_EQ(m_audio->GetLength("m"), -1);
    EXPECT_DOUBLE_EQ(m_audio->GetLength("unknown"), 0);
    const uint32_t id = m_audio->Play("m");
    EXPECT_NEAR(m_audio->GetLength("m"), 3000, 1);
    EXPECT_TRUE(m_audio->SetPosition(id, 1.5f));
    EXPECT_NEAR(m_audio->GetPosition(id), 1500, 100);
    EXPECT_FALSE(m_audio->SetPosition(12345, 1));
    // Seeking a paused sound moves it and leaves it paused there.
    m_audio->PauseSound(id, true);
    m_audio->SetPosition(id, 0.5f);
    EXPECT_EQ(m_audio->GetSound(id)->GetChannel()->GetState(), kx::sound::COpenALChannel::Paused);
    EXPECT_NEAR(m_audio->GetPosition(id), 500, 100);
}

TEST_F(AudioManager, ADefaultDeviceChangeResumesWhereTheSoundWouldBe)
{
    Declare({{"m", "long.ogg"}, {"held", "long.ogg"}});
    uint32_t fake = 10000;
    kx::sound::COpenALPool::SetClock([&] { return fake; });
    const uint32_t id = m_audio->Play("m");
    const uint32_t held = m_audio->Play("held");
    m_audio->SetVolume(held, 40, 0, 0);
    m_audio->PauseSound(held, true);
    const kx::sound::CSound* sound = m_audio->GetSound(id);
    ASSERT_TRUE(RunUntil([&] { return sound->GetChannel()->GetPosition() > 0.1; }, 30000));
    const double before = sound->GetChannel()->GetPosition();

    kx::sound::COpenALPool* pool = kx::sound::COpenALPool::Instance();
    pool->SuspendAll();
    fake += 700; // the change took 0.7 s
    kx::sound::COpenALPool::Shutdown(false);
    ASSERT_TRUE(kx::sound::COpenALPool::Init(false));
    pool->ResumeAll();
    kx::sound::COpenALPool::SetClock({});

    EXPECT_NEAR(sound->GetChannel()->GetPosition(), before + 0.7, 0.1);
    EXPECT_EQ(sound->GetChannel()->GetState(), kx::sound::COpenALChannel::Playing);
    // A paused sound comes back paused, with its own gain.
    const kx::sound::CSound* heldSound = m_audio->GetSound(held);
    EXPECT_EQ(heldSound->GetChannel()->GetState(), kx::sound::COpenALChannel::Paused);
    EXPECT_FLOAT_EQ(Gain(held), 0.4f);
    m_audio->PauseSound(held, false);
    EXPECT_EQ(heldSound->GetChannel()->GetState(), kx::sound::COpenALChannel::Playing);
    // The refill thread goes on after the change: the sound keeps advancing.
    const double resumed = sound->GetChannel()->GetPosition();
    EXPECT_TRUE(RunUntil([&] { return sound->GetChannel()->GetPosition() > resumed + 0.1; }, 30000));
}

TEST_F(AudioManager, BalanceAndSpeedAreStoredButChangeNothingAudible)
{
    Declare({{"m", "long.ogg"}});
    const uint32_t id = m_audio->Play("m", 0.5f, -2, -2, -2, 2.0f);
    EXPECT_FLOAT_EQ(m_audio->GetBalance(id), 0.5f);
    EXPECT_FLOAT_EQ(m_audio->GetSpeed(id), 1.0f);
    m_audio->SetBalance(id, -1, 0, 200); // no duration, after a delay: applies then
    Frame(100);
    EXPECT_FLOAT_EQ(m_audio->GetBalance(id), 0.5f);
    Frame(150);
    EXPECT_FLOAT_EQ(m_audio->GetBalance(id), -1.0f);
    EXPECT_FLOAT_EQ(Gain(id), 1.0f);
}
