// No audio device at all: the engine says so once and every sound call is harmless.
#include "tests/sound/SoundTestBase.h"
#include "tests/support/core/LogCapture.h"

#include "sound/openal/OpenALPool.h"

#include <cstdlib>

namespace {

class Silent : public kx::test::CSoundTest {
public:
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "no-such-backend", 1); }
};

} // namespace

TEST_F(Silent, PlayingIsSilentAndLoggedOnce)
{
    EXPECT_FALSE(m_audio->IsAudioAvailable());
    Declare({{"m", "long.ogg"}});
    EXPECT_TRUE(m_audio->IsSound("m"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_audio->Play("m"), 0u);
    m_audio->PauseAll(true);
    m_audio->SetGlobalVolume(20);
    m_audio->StopAll(100);
    Frame(20);
    EXPECT_EQ(m_audio->GetSoundCount(), 0u);
    EXPECT_EQ(kx::sound::COpenALPool::Instance()->GetBusyChannelCount(), 0);

    // A second manager (a restarted audio stack) logs its own line; the first one logged exactly one.
    kx::test::CLogCapture log;
    m_audio.reset();
    m_audio = std::make_unique<kx::core::CAudioManager>(m_time);
    EXPECT_EQ(log.Count("Cannot initialize audio subsystem."), 1);
    EXPECT_EQ(m_audio->Play("m"), 0u);
}
