// A Theora video's attached sound through the audio manager: started with the declared settings kept, then
// paused, moved, repeated and stopped by the video.

#include "sound/VideoSoundOutput.h"
#include "tests/sound/SoundTestBase.h"

namespace {

using namespace kx;

class VideoSoundOutputTest : public test::CSoundTest {
protected:
    VideoSoundOutputTest() : m_output(m_audio.get()) {}

    core::CVideoSoundOutput m_output;
};

TEST_F(VideoSoundOutputTest, TheVideosCallsReachTheSoundItStarted)
{
    Declare({{"soundtrack", "long.ogg"}});
    const uint32_t id = m_output.Play("soundtrack", -2, -2, -2, -1, -2);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(m_audio->IsSound(id));

    EXPECT_TRUE(m_output.PauseSound(id, true));
    EXPECT_TRUE(m_audio->GetSound(id)->IsPaused());
    EXPECT_TRUE(m_output.PauseSound(id, false));
    EXPECT_FALSE(m_audio->GetSound(id)->IsPaused());
    EXPECT_TRUE(m_output.SetPosition(id, 0.25f));
    EXPECT_NEAR(m_audio->GetPosition(id), 250, 60);
    EXPECT_TRUE(m_output.SetRepeatCount(id, 3));

    EXPECT_TRUE(m_output.Stop(id, 0));
    Frame(20); // a stop without fade ends the sound at the next update
    EXPECT_FALSE(m_audio->IsSound(id));
    EXPECT_FALSE(m_output.PauseSound(id, true));
    EXPECT_EQ(m_output.Play("undeclared", -2, -2, -2, -2, -2), 0u);
}

} // namespace
