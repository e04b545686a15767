// What a player hears: a 0.5 s stereo sound played through OpenAL Soft's wave-file writer.
#include "tests/sound/SoundTestBase.h"
#include "tests/sound/WaveCapture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace {

std::unique_ptr<kx::test::CWaveCapture> g_capture;

// One capture for the whole program: the library reads where its output goes once per process, so a second capture's
// file would never be written. Each device that opens empties the file, so a test reads only its own sound.
class WaveCaptureEnvironment : public ::testing::Environment {
public:
    void SetUp() override { g_capture = std::make_unique<kx::test::CWaveCapture>("kx-wave"); }
    void TearDown() override { g_capture.reset(); }
};
[[maybe_unused]] ::testing::Environment* const g_captureEnvironment =
    ::testing::AddGlobalTestEnvironment(new WaveCaptureEnvironment);

class WaveOutput : public kx::test::CSoundTest {};

// The stretches of the written audio louder than the threshold in any channel (gaps under 20 ms closed), as
// [start, end) seconds.
struct Stretch {
    double start, end;
};

std::vector<Stretch> LoudStretches(const kx::test::CWaveCapture& capture)
{
    unsigned rate = 0;
    const std::vector<std::vector<double>> frames = capture.Frames(&rate);
    std::vector<Stretch> stretches;
    for (size_t f = 0; rate && f < frames.size(); ++f) {
        double peak = 0;
        for (double v : frames[f])
            peak = std::max(peak, std::fabs(v));
        if (peak <= 0.05)
            continue;
        const double t = double(f) / rate;
        if (!stretches.empty() && t - stretches.back().end < 0.02)
            stretches.back().end = t + 1.0 / rate;
        else
            stretches.push_back({t, t + 1.0 / rate});
    }
    return stretches;
}

// The capture's loud stretches together last seconds (within 50 ms): a writer that a loaded machine held up mixes the
// time it lost at once, faster than the stream's queue is refilled, and leaves a gap of silence in the sound (0.53 s
// of one, beside busy loops), which the span from the first loud frame to the last would count.
void ExpectHeardFor(double seconds)
{
    const std::vector<Stretch> loud = LoudStretches(*g_capture);
    ASSERT_FALSE(loud.empty()) << "the file holds no audible frame";
    double heard = 0;
    for (const Stretch& stretch : loud)
        heard += stretch.end - stretch.start;
    EXPECT_NEAR(heard, seconds, 0.05) << "from " << loud.front().start << " s to " << loud.back().end << " s in "
                                      << loud.size() << " stretches";
}

} // namespace

TEST_F(WaveOutput, APausedSoundMovedStaysSilentUntilResumedThenPlaysOnFromThere)
{
    ASSERT_TRUE(m_audio->IsAudioAvailable());
    kx::test::WriteBytes(m_folder.Path() / "three.ogg", kx::test::MakeOgg({2, 44100, 3.0, 440}));
    Declare({{"tone", "three.ogg"}});
    // Started silent: however long a loaded machine takes between the start and the pause, nothing the mixer writes
    // before the pause holds is audible; the paused sound is made loud.
    const uint32_t id = m_audio->Play("tone", -2.0f, 0.0f);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(m_audio->PauseSound(id, true));
    ASSERT_TRUE(m_audio->SetPosition(id, 2.5f));
    ASSERT_TRUE(m_audio->SetVolume(id, 100, 0, 0));
    // The writer mixes on its own clock: once it has written 0.8 s past the move, the rest of the sound (0.5 s)
    // would have played out, had the move started it.
    unsigned rate = 0;
    const size_t moved = g_capture->FramesWritten(&rate);
    ASSERT_GT(rate, 0u);
    EXPECT_TRUE(RunUntil([&] { return g_capture->FramesWritten() >= moved + rate * 8 / 10; }, 60000))
        << "the writer wrote nothing";
    EXPECT_TRUE(m_audio->IsSound(id));
    // Whatever the file holds now was mixed while the sound was paused.
    const size_t resumed = g_capture->FramesWritten();
    ASSERT_TRUE(m_audio->PauseSound(id, false));
    EXPECT_TRUE(RunUntil([&] { return !m_audio->IsSound(id); }, 10000)) << "the resumed sound never ended";
    m_audio.reset();
    const std::vector<Stretch> loud = LoudStretches(*g_capture);
    ASSERT_FALSE(loud.empty()) << "the file holds no audible frame";
    // One stretch after the resume, the half second after 2.5 s.
    EXPECT_EQ(loud.size(), 1u) << "sound before the resume, from " << loud.front().start << " s";
    EXPECT_GE(loud.front().start, double(resumed) / rate) << "the moved sound sounded while paused";
    EXPECT_NEAR(loud.back().end - loud.back().start, 0.5, 0.06);
}

TEST_F(WaveOutput, AHalfSecondSoundBecomesHalfASecondOfAudio)
{
    ASSERT_TRUE(m_audio->IsAudioAvailable());
    kx::test::WriteBytes(m_folder.Path() / "half.ogg", kx::test::MakeOgg({2, 44100, 0.5, 440}));
    Declare({{"tone", "half.ogg"}});
    const uint32_t id = m_audio->Play("tone");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(RunUntilHeard(
        *g_capture, [&] { return !m_audio->IsSound(id); }, 10000))
        << "the sound never ended";
    m_audio.reset(); // closes the device: the writer completes the file
    ExpectHeardFor(0.5);
}

// Each pass of a repeated sound is heard whole: one that only counted the passes down would be heard once. Measured
// in the audio written, as the sound plays on the writer's clock, never on the time the test's thread saw pass.
TEST_F(WaveOutput, ASoundPlayedThreeTimesIsHeardThreeTimesItsLength)
{
    ASSERT_TRUE(m_audio->IsAudioAvailable());
    Declare({{"tick", "short.ogg", "", 100, 0, 3}});
    const uint32_t id = m_audio->Play("tick");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(RunUntilHeard(
        *g_capture, [&] { return !m_audio->IsSound(id); }, 10000))
        << "the sound never ended";
    m_audio.reset();
    ExpectHeardFor(0.3);
}

namespace {

struct BalanceCase {
    int channels;
    float balance;
    // Set on the playing sound rather than given to Play.
    bool setWhilePlaying;
};

// Printed into the test's name, which must not change from run to run (the struct's padding would).
void PrintTo(const BalanceCase& c, std::ostream* out)
{
    *out << (c.channels == 1 ? "mono" : "stereo") << " at " << c.balance
         << (c.setWhilePlaying ? " set while playing" : "");
}

// Root mean square of the left and of the right channel over the whole file.
std::pair<double, double> ChannelLevels(const kx::test::CWaveCapture& capture)
{
    const std::vector<std::vector<double>> frames = capture.Frames();
    double left = 0, right = 0;
    size_t n = 0;
    for (const std::vector<double>& frame : frames) {
        if (frame.size() < 2)
            continue;
        left += frame[0] * frame[0];
        right += frame[1] * frame[1];
        ++n;
    }
    if (n == 0)
        return {0, 0};
    return {std::sqrt(left / n), std::sqrt(right / n)};
}

class WaveBalance : public WaveOutput, public ::testing::WithParamInterface<BalanceCase> {};

} // namespace

TEST_P(WaveBalance, BalanceMovesTheSoundToItsSide)
{
    const BalanceCase c = GetParam();
    ASSERT_TRUE(m_audio->IsAudioAvailable());
    // A sound whose balance is set while it plays starts silent and two seconds long: however long a loaded machine
    // takes between the start and the change, what the mixer wrote before the balance held is inaudible, and the
    // sound is still playing. The change then moves it to its last 0.6 s and makes it loud.
    kx::test::WriteBytes(m_folder.Path() / "tone.ogg",
                         kx::test::MakeOgg({c.channels, 44100, c.setWhilePlaying ? 2.0 : 0.6, 440}));
    Declare({{"tone", "tone.ogg"}});
    const float declaredVolume = m_audio->GetVolume("tone");
    const uint32_t id = c.setWhilePlaying ? m_audio->Play("tone", -2.0f, 0.0f) : m_audio->Play("tone", c.balance);
    ASSERT_NE(id, 0u);
    if (c.setWhilePlaying) {
        ASSERT_TRUE(m_audio->SetBalance(id, c.balance, 0, 0));
        ASSERT_TRUE(m_audio->SetPosition(id, 1.4f));
        ASSERT_TRUE(m_audio->SetVolume(id, declaredVolume, 0, 0));
    }
    EXPECT_FLOAT_EQ(m_audio->GetBalance(id), c.balance);
    EXPECT_TRUE(RunUntil([&] { return !m_audio->IsSound(id); }, 10000)) << "the sound never ended";
    m_audio.reset();
    const auto [left, right] = ChannelLevels(*g_capture);
    ASSERT_GT(std::max(left, right), 0.05) << "the file holds no audible frame";
    if (c.balance == 0) {
        EXPECT_NEAR(left / right, 1.0, 0.1) << "left " << left << ", right " << right;
        return;
    }
    const double quiet = c.balance < 0 ? right : left, loud = c.balance < 0 ? left : right;
    EXPECT_LT(quiet, loud * 0.05) << "left " << left << ", right " << right;
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, WaveBalance,
                         ::testing::Values(BalanceCase{1, -1, false}, BalanceCase{1, 1, true}, BalanceCase{1, 0, false},
                                           BalanceCase{2, -1, true}, BalanceCase{2, 1, false},
                                           BalanceCase{2, 0, false}));
