// The kit player: frames decoded on the kit's worker thread, packed and separate alpha, the most recent
// player's pause, the kit's audio interface and the worker's life.

#include "graphics/video/VideoPlayer.h"
#include "graphics/texture/Surface.h"
#include "graphics/video/KitAudioInterface.h"
#include "graphics/video/MemMapDataSource.h"
#include "platform/theora/VideoClip.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/VideoFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"
#include "tools/videogen/TheoraWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using kx::graphics::CVideoPlayer;
using kx::test::VideoEnvironment;
using kx::videogen::VideoShape;

// How long a wait for the decoding worker may last: a minute without the frame is a worker that stopped, not a slow
// machine (a loaded one can hold the worker off its processor for seconds).
constexpr std::chrono::minutes kWorkerStopped{1};

// Advances the player in small steps until a frame has reached its surface (the worker may lag).
bool WaitForFrame(CVideoPlayer& player, const std::function<bool()>& arrived)
{
    const auto deadline = std::chrono::steady_clock::now() + kWorkerStopped;
    while (std::chrono::steady_clock::now() < deadline) {
        player.Advance(1);
        if (arrived())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

int ThreadCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// A 256 x 512 video: the upper half a flat grey, the lower half (the alpha) black on the left, white (saturated
// despite the lossy coding) on the right.
std::vector<uint8_t> PackedAlphaVideo()
{
    VideoShape shape;
    shape.width = 256;
    shape.height = 512;
    shape.frames = 2;
    return kx::videogen::EncodeTheora(shape, [](int, const kx::videogen::Planes& p) {
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 256; ++x)
                p.y[y * p.yStride + x] = uint8_t(y < 256 ? 150 : x < 128 ? 16 : 245);
    });
}

class VideoPlayerTest : public ::testing::Test {
protected:
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    VideoEnvironment env;
};

TEST_F(VideoPlayerTest, EmptyPlayerAndMissingFiles)
{
    VideoEnvironment::Write("v.ogv", kx::videogen::EncodeFlat(VideoShape{}, [](int) { return uint8_t(100); }));
    CVideoPlayer player;
    EXPECT_EQ(player.GetWidth(), 0);
    EXPECT_EQ(player.GetHeight(), 0);
    EXPECT_FALSE(player.IsTransparent(0, 0));
    EXPECT_EQ(player.GetDuration(), 0.0f);
    player.Update();
    player.Draw(env.Renderer(), 0, 0);

    kx::test::CLogCapture log;
    EXPECT_FALSE(player.LoadFromFile("v.ogv", "absent.ogv"));
    EXPECT_EQ(player.GetWidth(), 0);
    EXPECT_EQ(player.GetClip(), nullptr);
    EXPECT_EQ(log.Count("\"absent.ogv\" not found"), 1) << log.Text();

    VideoEnvironment::Write("junk.ogv", std::vector<uint8_t>(3000, 0x4F));
    EXPECT_FALSE(player.LoadFromFile("junk.ogv"));
    EXPECT_EQ(log.Count("video memmap refused: no Theora stream"), 1) << log.Text();

    ASSERT_TRUE(player.LoadFromFile("v.ogv"));
    EXPECT_EQ(player.GetWidth(), 16);
    EXPECT_FLOAT_EQ(player.GetDuration(), 160.0f);
    EXPECT_FALSE(player.IsTransparent(3, 3)); // no alpha
}

TEST_F(VideoPlayerTest, PackedAlphaGivesHalfTheHeightWithTransparency)
{
    VideoEnvironment::Write("packed.ogv", PackedAlphaVideo());
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFileAlpha("packed.ogv"));
    EXPECT_EQ(player.GetWidth(), 256);
    EXPECT_EQ(player.GetHeight(), 256);
    ASSERT_NE(player.GetTexture()->GetSurface(), nullptr);
    EXPECT_EQ(player.GetTexture()->GetSurface()->GetHeight(), 256);
    // Transparent black until the first frame arrives.
    EXPECT_EQ(VideoEnvironment::Uploaded(*player.GetTexture())[0], 0u);

    ASSERT_TRUE(WaitForFrame(player, [&] { return player.IsTransparent(10, 10); }));
    EXPECT_FALSE(player.IsTransparent(200, 10));
    EXPECT_FALSE(player.IsTransparent(256, 10)); // outside
    const uint32_t opaque = VideoEnvironment::Uploaded(*player.GetTexture())[10 * 256 + 200];
    EXPECT_EQ(opaque >> 24, 255u);
    EXPECT_NEAR(double(opaque & 0xFF), kx::test::GreyOf(150), 3);

    env.Device().ClearRecords();
    player.Draw(env.Renderer(), 10, 20);
    env.Renderer().FlushBatch();
    ASSERT_FALSE(env.Device().draws.empty());
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& d : env.Device().draws) {
        for (uint32_t i = 0; i < d.vertexCount; ++i) {
            const auto v = d.Vertex(i);
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
    }
    EXPECT_NEAR(maxX - minX, 256, 0.01);
    EXPECT_NEAR(maxY - minY, 256, 0.01);
}

TEST_F(VideoPlayerTest, SeparateAlphaVideoLendsItsRedChannel)
{
    VideoShape shape;
    shape.width = 32;
    shape.frames = 3;
    VideoEnvironment::Write("colour.ogv", kx::videogen::EncodeFlat(shape, [](int) { return uint8_t(150); }));
    VideoEnvironment::Write(
        "alpha.ogv", kx::videogen::EncodeTheora(shape, [](int, const kx::videogen::Planes& p) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 32; ++x)
                    p.y[y * p.yStride + x] =
                        uint8_t(x < 16 ? 16 : 245); // well above 235: red saturates despite the lossy coding
        }));
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("colour.ogv", "alpha.ogv"));
    ASSERT_TRUE(WaitForFrame(player, [&] { return player.IsTransparent(4, 4); }));
    EXPECT_FALSE(player.IsTransparent(20, 4));
    EXPECT_EQ(VideoEnvironment::Uploaded(*player.GetTexture())[4 * 32 + 20] >> 24, 255u);
}

TEST_F(VideoPlayerTest, FramesFollowTheClockThroughABoundedQueue)
{
    VideoShape shape;
    shape.frames = 20;
    VideoEnvironment::Write("v.ogv", kx::videogen::EncodeFlat(shape, [](int f) { return uint8_t(20 + 10 * f); }));
    CVideoPlayer player;
    ASSERT_TRUE(player.LoadFromFile("v.ogv"));
    kx::platform::IVideoClip* clip = player.GetClip();
    // The worker fills the queue and stops there.
    const auto deadline = std::chrono::steady_clock::now() + kWorkerStopped;
    while (clip->GetQueuedCount() < kx::platform::CVideoClip::kDefaultQueue &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(clip->GetQueuedCount(), kx::platform::CVideoClip::kDefaultQueue);
    // And stays there: a worker that went on would show more within a few of its frames.
    const auto watched = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    while (clip->GetQueuedCount() <= kx::platform::CVideoClip::kDefaultQueue &&
           std::chrono::steady_clock::now() < watched)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(clip->GetQueuedCount(), kx::platform::CVideoClip::kDefaultQueue);

    player.Advance(0); // frame 0 is due at once
    const auto grey = [&] { return int(VideoEnvironment::Uploaded(*player.GetTexture())[0] & 0xFF); };
    EXPECT_NEAR(grey(), kx::test::GreyOf(20), 3);
    // 130 ms on: frames 1 and 2 are overtaken and dropped, frame 3 (120 ms) goes up.
    ASSERT_TRUE(
        WaitForFrame(player, [&] { return player.GetTime() >= 130 && std::abs(grey() - kx::test::GreyOf(50)) <= 3; }));
    EXPECT_LT(player.GetTime(), 170.0f);
}

TEST_F(VideoPlayerTest, OnlyTheMostRecentPlayerPausesWithTheWindow)
{
    VideoEnvironment::Write("v.ogv", kx::videogen::EncodeFlat(VideoShape{}, [](int) { return uint8_t(100); }));
    CVideoPlayer first;
    CVideoPlayer second;
    ASSERT_TRUE(first.LoadFromFile("v.ogv"));
    ASSERT_TRUE(second.LoadFromFile("v.ogv"));
    CVideoPlayer::PauseCurrentVideo();
    EXPECT_FALSE(first.GetClip()->GetTimer()->IsPaused());
    EXPECT_TRUE(second.GetClip()->GetTimer()->IsPaused());
    first.Advance(50);
    second.Advance(50);
    EXPECT_FLOAT_EQ(first.GetTime(), 50.0f); // each player moves only its own clip
    EXPECT_FLOAT_EQ(second.GetTime(), 0.0f);
    CVideoPlayer::ResumeCurrentVideo();
    EXPECT_FALSE(second.GetClip()->GetTimer()->IsPaused());
}

TEST_F(VideoPlayerTest, TheWorkerStopsWhenTheLastPlayerGoes)
{
    // ThreadSanitizer starts a thread of its own with the process's first: one started and ended here puts it among
    // those counted before, where a test run alone in its process would count it with the worker.
    std::thread([] {}).join();
    const int before = ThreadCount();
    {
        CVideoPlayer a;
        CVideoPlayer b;
        EXPECT_EQ(ThreadCount(), before + 1); // one worker, shared
    }
    EXPECT_EQ(ThreadCount(), before);
}

TEST_F(VideoPlayerTest, ASoundTrackReachesTheAudioInterfaceWhoseStreamDrivesTheClock)
{
    VideoShape shape;
    shape.frames = 10;
    shape.audioChannels = 2;
    shape.audioRate = 8000;
    VideoEnvironment::Write("talk.ogv", kx::videogen::EncodeFlat(shape, [](int f) { return uint8_t(20 + 10 * f); }));
    kx::test::RecordingVideoSound sound;
    sound.giveStream = true;
    kx::graphics::IVideoSound::Set(&sound);
    {
        CVideoPlayer player;
        ASSERT_TRUE(player.LoadFromFile("talk.ogv"));
        kx::platform::IVideoClip* clip = player.GetClip();
        ASSERT_TRUE(clip->HasAudio());
        EXPECT_NE(dynamic_cast<kx::graphics::CKitAudioInterface*>(clip->GetTimer()), nullptr);
        // The clock is the stream's position: frames come as the stream plays, whatever the frame delta.
        player.Advance(1000);
        EXPECT_FLOAT_EQ(player.GetTime(), 0.0f);
        const auto deadline = std::chrono::steady_clock::now() + kWorkerStopped;
        while (!clip->IsDone() && std::chrono::steady_clock::now() < deadline) {
            sound.position += 0.04;
            player.Advance(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(clip->IsDone());
        sound.position = 99;
        player.Advance(0);
        EXPECT_FLOAT_EQ(player.GetTime(), 400.0f); // capped at the duration
    }
    // 10 frames at 25 per second: 0.4 s of sound at 8000 Hz, in one-second buffers and the rest at the end.
    EXPECT_NEAR(double(sound.SubmittedFrames()), 3200, 200);
    const std::vector<std::string> calls = sound.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "open 8000 2");
    EXPECT_EQ(calls[1], "volume 100");
    EXPECT_EQ(calls.back(), "close");
    kx::graphics::IVideoSound::Set(nullptr);
}

TEST(KitAudioInterface, StreamGetsTheVideoVolumeInterleavedSamplesAndDrivesTheClock)
{
    kx::test::RecordingVideoSound sound;
    kx::graphics::IVideoSound::Set(&sound);
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    VideoShape shape;
    shape.frames = 10;
    VideoEnvironment::Write("v.ogv", kx::videogen::EncodeFlat(shape, [](int) { return uint8_t(100); }));
    kx::graphics::CMemMapDataSource* source = new kx::graphics::CMemMapDataSource;
    ASSERT_TRUE(source->Fetch("v.ogv"));
    kx::platform::CVideoClip clip(std::unique_ptr<kx::platform::IVideoDataSource>(source), 0);
    ASSERT_TRUE(clip.Ok());

    {
        // Without a stream the samples are dropped and the clip keeps the kit's clock.
        kx::graphics::CKitAudioInterface silent(clip, 2, 4);
        EXPECT_FALSE(silent.HasStream());
        EXPECT_NE(clip.GetTimer(), &silent);
    }
    sound.calls.clear();
    sound.giveStream = true;
    CVideoPlayer::SetVideoVolume(0.5f);
    {
        kx::graphics::CKitAudioInterface audio(clip, 2, 4); // a one-second buffer of 4 frames
        EXPECT_EQ(clip.GetTimer(), &audio);
        const float left[] = {1, 2, 3, 4, 5}, right[] = {-1, -2, -3, -4, -5};
        const float* channels[] = {left, right};
        audio.InsertData(channels, 5);
        audio.Flush();
        EXPECT_EQ(sound.submitted, (std::vector<float>{1, -1, 2, -2, 3, -3, 4, -4, 5, -5}));
        CVideoPlayer::SetVideoVolume(0.25f);
        sound.position = 0.3;
        audio.Update(0.01f);
        EXPECT_FLOAT_EQ(audio.GetTime(), 0.3f);
        sound.position = 99; // past the end: capped at the duration
        audio.Update(0.01f);
        EXPECT_FLOAT_EQ(audio.GetTime(), clip.GetDuration());
    }
    EXPECT_EQ(sound.calls,
              (std::vector<std::string>{"open 4 2", "volume 50", "submit 4", "submit 1", "volume 25", "close"}));
    EXPECT_NE(clip.GetTimer(), nullptr);
    CVideoPlayer::SetVideoVolume(1.0f);
    kx::graphics::IVideoSound::Set(nullptr);
}

} // namespace
