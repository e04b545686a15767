// What a player hears: a 0.5 s stereo sound played through OpenAL Soft's wave-file writer.
#include "tests/sound/SoundTestBase.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::filesystem::path g_wave;

class WaveOutput : public kx::test::CSoundTest {
public:
    static void SetUpTestSuite()
    {
        const auto folder = std::filesystem::temp_directory_path() / ("kx-wave-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        g_wave = folder / "out.wav";
        const auto conf = folder / "alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << g_wave.string() << "\n";
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(g_wave.parent_path()); }
};

// Seconds between the first and the last frame louder than the threshold, and the file's length.
struct Loudness {
    double first = -1, last = -1, length = 0;
};

Loudness Measure(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Loudness result;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    for (size_t p = 12; p + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[p + 4], 4);
        const uint8_t* body = &bytes[p + 8];
        if (std::memcmp(&bytes[p], "fmt ", 4) == 0) {
            std::memcpy(&format, body, 2);
            std::memcpy(&channels, body + 2, 2);
            std::memcpy(&rate, body + 4, 4);
            std::memcpy(&bits, body + 14, 2);
        } else if (std::memcmp(&bytes[p], "data", 4) == 0 && channels && rate) {
            const size_t available = std::min<size_t>(size, bytes.size() - p - 8);
            const size_t frameBytes = size_t(channels) * bits / 8;
            const size_t frames = available / frameBytes;
            result.length = double(frames) / rate;
            for (size_t f = 0; f < frames; ++f) {
                double peak = 0;
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* s = body + f * frameBytes + size_t(c) * bits / 8;
                    double v = 0;
                    if (bits == 16) {
                        int16_t x;
                        std::memcpy(&x, s, 2);
                        v = x / 32768.0;
                    } else if (bits == 32 && (format == 3 || format == 0xFFFE)) {
                        // Floating point, also under the extensible tag the writer uses.
                        float x;
                        std::memcpy(&x, s, 4);
                        v = x;
                    } else if (bits == 8) {
                        v = (*s - 128) / 128.0;
                    }
                    peak = std::max(peak, std::fabs(v));
                }
                if (peak > 0.05) {
                    if (result.first < 0)
                        result.first = double(f) / rate;
                    result.last = double(f) / rate;
                }
            }
        }
        p += 8 + size + (size & 1);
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
    const Loudness loud = Measure(g_wave);
    ASSERT_GE(loud.first, 0) << "the file holds no audible frame";
    EXPECT_NEAR(loud.last - loud.first, 0.5, 0.05);
    EXPECT_GE(loud.length, 0.5);
}
