// What a player hears of a group switch: two track groups, a low and a high tone, cross-faded through the
// real audio manager into OpenAL Soft's wave-file writer. The captured file must show the low tone rising,
// then falling while the high one rises.
#include "core/settings/Settings.h"
#include "game/sound/AudioManagerAudio.h"
#include "game/sound/TrackManager.h"
#include "tests/sound/SoundTestBase.h"
#include "tests/sound/WaveCapture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

std::unique_ptr<kx::test::CWaveCapture> g_capture;

class MusicWave : public kx::test::CSoundTest {
public:
    static void SetUpTestSuite() { g_capture = std::make_unique<kx::test::CWaveCapture>("kx-music"); }
    static void TearDownTestSuite() { g_capture.reset(); }
};

// The game's audio, whose Stop comes late while stalling: a main thread that a loaded machine held up between a Play
// and its Stop.
class CLateStops final : public game::IGameAudio {
public:
    CLateStops(game::IGameAudio& audio, std::function<void()> stall) : m_audio(audio), m_stall(std::move(stall)) {}

    uint32_t Play(const Name& name, float balance, float volume, int priority, int repeat, float speed) override
    {
        return m_audio.Play(name, balance, volume, priority, repeat, speed);
    }
    bool Stop(uint32_t id, float fade) override
    {
        if (stalling)
            m_stall();
        return m_audio.Stop(id, fade);
    }
    bool Stop(const Name& name, float fade) override
    {
        if (stalling)
            m_stall();
        return m_audio.Stop(name, fade);
    }
    bool SetVolume(uint32_t id, float volume, float time, float delay) override
    {
        return m_audio.SetVolume(id, volume, time, delay);
    }
    bool IsSound(uint32_t id) const override { return m_audio.IsSound(id); }
    float GetVolume(const Name& name) const override { return m_audio.GetVolume(name); }
    double GetLength(const Name& name) const override { return m_audio.GetLength(name); }
    void SetGroupVolume(const Name& group, float volume) override { m_audio.SetGroupVolume(group, volume); }

    bool stalling = false;

private:
    game::IGameAudio& m_audio;
    std::function<void()> m_stall;
};

// The strength of two frequencies in consecutive 50 ms windows of the first channel (Goertzel filters).
struct Envelopes {
    std::vector<double> low, high;
};

double Goertzel(const std::vector<double>& x, double frequency, double rate)
{
    const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s = v + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(x.size());
}

Envelopes Analyse(const kx::test::CWaveCapture& capture, double low, double high)
{
    unsigned rate = 0;
    const std::vector<std::vector<double>> frames = capture.Frames(&rate);
    Envelopes e;
    const size_t window = rate / 20;
    std::vector<double> part;
    for (size_t i = 0; window && i + window <= frames.size(); i += window) {
        part.clear();
        for (size_t f = i; f < i + window; ++f)
            part.push_back(frames[f].front());
        e.low.push_back(Goertzel(part, low, rate));
        e.high.push_back(Goertzel(part, high, rate));
    }
    return e;
}

// The first window at or above the fraction of the envelope's peak, or -1.
long FirstAbove(const std::vector<double>& v, double fraction, size_t from = 0)
{
    const double peak = *std::max_element(v.begin(), v.end());
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] >= fraction * peak)
            return long(i);
    return -1;
}

} // namespace

TEST_F(MusicWave, GroupSwitchCrossFadesInTheCapturedAudio)
{
    ASSERT_TRUE(m_audio->IsAudioAvailable());
    kx::test::WriteBytes(m_folder.Path() / "low.ogg", kx::test::MakeOgg({1, 22050, 4.0, 440}));
    kx::test::WriteBytes(m_folder.Path() / "high.ogg", kx::test::MakeOgg({1, 22050, 4.0, 1320}));
    Declare({{"low", "low.ogg", "calm"}, {"high", "high.ogg", "storm"}});
    const char xml[] = R"(<?xml version="1.0" encoding="UTF-8"?><tracks_options fade_time="600">
      <track_group id="calm"><track track="low"/></track_group>
      <track_group id="storm"><track track="high"/></track_group></tracks_options>)";
    kx::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlBuffer(xml, sizeof xml - 1));
    game::CAudioManagerAudio manager(m_audio.get());
    size_t heard = g_capture->FramesWritten();
    CLateStops audio(manager, [&] { EXPECT_TRUE(WaitHeard(*g_capture, heard, 100)) << "the writer stopped writing"; });
    game::CTrackManager tracks(m_time, audio);
    tracks.Load(settings.GetChild("tracks_options"));
    // The tracks made ready are not heard, though each is stopped a tenth of a second of audio after it started.
    audio.stalling = true;
    tracks.InitTracks();
    audio.stalling = false;
    // Frames of 20 ms, each once the writer has written 20 ms more: the fades run on the game's clock, which so keeps
    // the pace of the audio captured. A writer that a loaded machine held up mixes the time it lost at once, at the
    // levels of the frame before: each frame's levels are marked with how much the writer had written when they were
    // set, and each stretch of the capture is placed at the game's time of the last frame marked before it.
    std::vector<std::pair<size_t, double>> marks;
    const auto play = [&](int ms) {
        for (int t = 0; t < ms; t += 20) {
            tracks.Update();
            marks.emplace_back(g_capture->FramesWritten(), m_clock);
            if (!WaitHeard(*g_capture, heard, 20)) {
                ADD_FAILURE() << "the writer stopped writing";
                return;
            }
            Frame(20);
        }
    };
    play(100);
    unsigned rate = 0;
    const size_t quiet = g_capture->FramesWritten(&rate);
    ASSERT_GT(rate, 0u);
    tracks.SetActiveGroup("calm");
    play(1000);
    ASSERT_EQ(tracks.GetActiveGroup(), 0);
    tracks.SetActiveGroup("storm");
    play(1000);
    ASSERT_EQ(tracks.GetActiveGroup(), 1);
    m_audio.reset(); // closes the device: the writer completes the file

    const Envelopes e = Analyse(*g_capture, 440, 1320);
    ASSERT_GT(e.low.size(), 30u) << "the capture is too short";
    const double lowPeak = *std::max_element(e.low.begin(), e.low.end());
    const double highPeak = *std::max_element(e.high.begin(), e.high.end());
    for (size_t i = 0; i < quiet / (rate / 20) && i < e.low.size(); ++i) {
        EXPECT_LT(e.low[i], 0.05 * lowPeak) << "a track made ready is heard " << i * 50 << " ms into the capture";
        EXPECT_LT(e.high[i], 0.05 * highPeak) << "a track made ready is heard " << i * 50 << " ms into the capture";
    }
    const long lowStart = FirstAbove(e.low, 0.1), lowFull = FirstAbove(e.low, 0.9);
    const long highStart = FirstAbove(e.high, 0.1), highFull = FirstAbove(e.high, 0.9);
    ASSERT_GE(lowStart, 0);
    ASSERT_GE(highStart, 0);
    // Each tone rises over a quarter of its fade's 600 ms of the game's time at least, not at once: a tenth to nine
    // tenths is 480 ms, less what a window of 50 ms and a frame of 20 ms blur at each end (240 ms in the worst of 20
    // runs beside busy loops, where the writer mixed the rise's start at once); an instant rise is one window, 40 ms.
    const auto gameTime = [&](long window) {
        const size_t middle = size_t(window) * (rate / 20) + rate / 40;
        double time = 0;
        for (const auto& [written, clock] : marks)
            if (written <= middle)
                time = clock;
        return time;
    };
    EXPECT_GE(gameTime(lowFull) - gameTime(lowStart), 150) << "windows " << lowStart << " to " << lowFull;
    EXPECT_GE(gameTime(highFull) - gameTime(highStart), 150) << "windows " << highStart << " to " << highFull;
    // The high tone starts rising only after the low one has reached its level, and the low one falls
    // below a tenth of its peak before the end while the high one holds.
    EXPECT_GT(highStart, lowFull);
    const long lowGone = long(std::find_if(e.low.begin() + highStart, e.low.end(),
                                           [&](double v) { return v < 0.1 * e.low[size_t(lowFull)]; }) -
                              e.low.begin());
    EXPECT_LT(lowGone, long(e.low.size()));
    EXPECT_GT(lowGone, highStart);
    // "Holds" over the last quarter second: on a loaded machine a late refill can leave one window short.
    std::vector<double> tail(e.high.end() - 5, e.high.end());
    std::nth_element(tail.begin(), tail.begin() + 2, tail.end());
    EXPECT_GE(tail[2], 0.5 * e.high[size_t(highFull)]);
}
