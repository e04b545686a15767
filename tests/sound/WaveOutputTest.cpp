// What a player hears: a 0.5 s stereo sound played through OpenAL Soft's wave-file writer.
#include "tests/sound/SoundTestBase.h"
#include "tests/sound/WaveCapture.h"

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<kx::test::CWaveCapture> g_capture;

class WaveOutput : public kx::test::CSoundTest {
public:
    static void SetUpTestSuite() { g_capture = std::make_unique<kx::test::CWaveCapture>("kx-wave"); }
    static void TearDownTestSuite() { g_capture.reset(); }
};

// Seconds between the first and the last frame louder than the threshold, and the file's length.
struct Loudness {
    double first = -1, last = -1, length = 0;
};

Loudness Measure(const kx::test::CWaveCapture& capture)
{
    unsigned rate = 0;
    const std::vector<std::vector<double>> frames = capture.Frames(&rate);
    Loudness result;
    if (!rate)
        return result;
    result.length = double(frames.size()) / rate;
    for (size_t f = 0; f < frames.size(); ++f) {
        double peak = 0;
        for (double v : frames[f])
            peak = std::max(peak, std::fabs(v));
        if (peak > 0.05) {
            if (result.first < 0)
                result.first = double(f) / rate;
            result.last = double(f) / rate;
        }
    }
    return result;
}

} // namespace

TEST_F(WaveOutput, AHalfSecondSoundBecomesHalfASecondOfAudio)
{
    ASSERT_TRUE(m_audio->IsAudioAvailable());
    kx::test::WriteBytes(m_folder.Path() / "half.ogg", kx::test::MakeOgg({2, 44100, 0.5, 440}));
    Declare({{"tone", "half.ogg"}});
    const uint32_t id = m_audio->Play("tone");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(RunUntil([&] { return !m_audio->IsSound(id); }, 3000));
    RunUntil([] { return false; }, 200);
    m_audio.reset(); // closes the device: the writer completes the file
    const Loudness loud = Measure(*g_capture);
    ASSERT_GE(loud.first, 0) << "the file holds no audible frame";
    EXPECT_NEAR(loud.last - loud.first, 0.5, 0.05);
    EXPECT_GE(loud.length, 0.5);
}
