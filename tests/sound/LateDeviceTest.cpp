// No output device at start, one later: the default-device watcher keeps trying while there is none, quietly,
// and sound plays from the moment the device opens. The wave writer's file lies in a folder made only after
// the start, so its first opens fail.
#include "sound/openal/DeviceChangeNotifier.h"
#include "tests/sound/SoundTestBase.h"
#include "tests/sound/WaveCapture.h"
#include "tests/support/core/LogCapture.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<kx::test::CWaveCapture> g_capture;

class LateDevice : public kx::test::CSoundTest {
public:
    static void SetUpTestSuite() { g_capture = std::make_unique<kx::test::CWaveCapture>("kx-late", "later"); }
    static void TearDownTestSuite() { g_capture.reset(); }
};

} // namespace

TEST_F(LateDevice, ADeviceThatAppearsAfterTheStartIsOpenedAndPlays)
{
    ASSERT_FALSE(m_audio->IsAudioAvailable());
    kx::test::CLogCapture log;
    // Two retries without a device (the watcher polls once a second): nothing is logged for them.
    const kx::sound::DeviceChangeNotifier& notifier = kx::sound::DeviceChangeNotifier::Instance();
    const uint64_t retries = notifier.GetMissingDeviceRetries();
    const auto pollDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (notifier.GetMissingDeviceRetries() < retries + 2 && std::chrono::steady_clock::now() < pollDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GE(notifier.GetMissingDeviceRetries(), retries + 2) << "the watcher did not retry the missing device";
    EXPECT_FALSE(m_audio->IsAudioAvailable());
    EXPECT_EQ(log.Count("[sound]"), 0) << log.Text();

    std::filesystem::create_directories(g_capture->File().parent_path());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The watcher thread opens the device before it logs so: wait for both.
    while (!(m_audio->IsAudioAvailable() && log.Count("sound device opened") > 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(m_audio->IsAudioAvailable()) << "the device that appeared was not opened";
    EXPECT_EQ(log.Count("sound device opened"), 1) << log.Text();

    kx::test::WriteBytes(m_folder.Path() / "half.ogg", kx::test::MakeOgg({2, 44100, 0.5, 440}));
    Declare({{"tone", "half.ogg"}});
    const uint32_t id = m_audio->Play("tone");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(RunUntil([&] { return !m_audio->IsSound(id); }, 10000)) << "the sound never ended";
    m_audio.reset();
    unsigned rate = 0;
    size_t loud = 0;
    for (const auto& frame : g_capture->Frames(&rate))
        for (double v : frame)
            loud += std::fabs(v) > 0.05;
    ASSERT_GT(rate, 0u);
    EXPECT_GT(double(loud) / rate, 0.3) << "the opened device wrote no sound";
}
