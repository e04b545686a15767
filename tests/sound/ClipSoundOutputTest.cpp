// Sound points of clips through the audio manager: a key point reached some time before the pass starts its
// sound that far in, and the clip pauses and stops what it started.

#include "sound/ClipSoundOutput.h"
#include "anim/Clip.h"
#include "anim/ClipsLoader.h"
#include "tests/sound/SoundTestBase.h"

#include <fstream>

namespace {

using namespace kx;

class ClipSoundOutputTest : public test::CSoundTest {
protected:
    ClipSoundOutputTest() : m_output(m_audio.get()) { misc::anim::SetClipSounds(&m_output); }
    ~ClipSoundOutputTest() override
    {
        misc::anim::SetClipSounds(nullptr);
        misc::anim::CClipsLoader::Instance().Release();
    }

    core::CClipSoundOutput m_output;
};

TEST_F(ClipSoundOutputTest, KeyPointStartsItsSoundAtItsOffsetAndTheClipStopsIt)
{
    Declare({{"blip", "long.ogg"}});
    std::filesystem::create_directories("properties");
    std::ofstream("properties/clips.xml") << R"(<?xml version="1.0"?><Clips><Clip id="c" w="10" h="10">
      <image id="o" vis="true"><kp t="0"/><kp t="1000"/><sd k="1000" id="blip"/></image></Clip></Clips>)";
    misc::anim::CClipsLoader::Instance().Load();
    misc::anim::CClip clip;
    ASSERT_TRUE(clip.Load("c"));
    clip.MoveTime(1500);
    ASSERT_EQ(m_audio->GetSoundCount(), 1u);
    const uint32_t id = 1;
    ASSERT_TRUE(m_audio->IsSound(id));
    EXPECT_NEAR(m_audio->GetPosition(id), 500, 60);

    clip.Pause();
    EXPECT_TRUE(m_audio->GetSound(id)->IsPaused());
    clip.Play();
    EXPECT_FALSE(m_audio->GetSound(id)->IsPaused());
    const size_t registered = misc::anim::CClipObject::RegisteredSoundCount();
    clip.Stop();
    EXPECT_EQ(misc::anim::CClipObject::RegisteredSoundCount(), registered - 1);
    Frame(20); // a stop without fade ends the sound at the next update
    EXPECT_FALSE(m_audio->IsSound(id));
}

} // namespace
