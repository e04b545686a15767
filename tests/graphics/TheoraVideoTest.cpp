// The main-thread Theora players: duration, frame skipping, seeking, looping, pauses, the attached sound,
// alpha from a second video and refusal of damaged files and of oversized pictures, with the uploads read back
// from the recording device.

#include "graphics/video/OpaqueVideo.h"
#include "graphics/video/TranslucentVideo.h"
#include "platform/theora/YuvConverter.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/VideoFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"
#include "tools/videogen/TheoraWriter.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using kx::graphics::COpaqueVideo;
using kx::graphics::CTranslucentVideo;
using kx::graphics::IVideoSound;
using kx::test::GreyOf;
using kx::test::VideoEnvironment;
using kx::videogen::EncodeFlat;
using kx::videogen::VideoShape;

// Frame k is a flat grey of luma 20 + 20 k: the frame on screen can be told from its colour.
constexpr int LumaOfFrame(int frame) { return 20 + 20 * frame; }

// By default 10 frames of 40 ms, 400 ms in all. The luma must fit a byte, so at most 12 frames can
// be told apart: frame 11 has luma 240, and frame 12 would need 260.
std::vector<uint8_t> CountingVideo(int frames = 10, int fpsNum = 25, int fpsDen = 1)
{
    VideoShape shape;
    shape.frames = frames;
    shape.fpsNumerator = fpsNum;
    shape.fpsDenominator = fpsDen;
    return EncodeFlat(shape, [](int f) { return uint8_t(LumaOfFrame(f)); });
}

// The frame (by luma) whose grey the texture holds, -1 when none matches.
int FrameOnTexture(const kx::graphics::CTexture& texture)
{
    const std::vector<uint32_t> pixels = VideoEnvironment::Uploaded(texture);
    if (pixels.empty())
        return -1;
    // The picture is grey, so one channel of the middle pixel is enough.
    const int blue = int(pixels[pixels.size() / 2] & 0xFF);
    // The margin of 3 absorbs the loss of encoding and conversion. Steps of 20 in luma are about
    // 23 in grey, so two frames cannot both match.
    for (int f = 0; f < 12; ++f)
        if (std::abs(blue - GreyOf(LumaOfFrame(f))) <= 3)
            return f;
    return -1;
}

class TheoraVideoTest : public ::testing::Test {
protected:
    // The recorder has to be in place before a video attaches a sound, since players reach the
    // sound through this global hook. Its call list shows what a player asked for and in which
    // order.
    void SetUp() override { IVideoSound::Set(&sound); }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    VideoEnvironment env;
    kx::test::RecordingVideoSound sound;
};

// The last frame's start plus one frame length: 10 frames at 25 per second give 360 + 40 = 400. At
// 30000/1001 the fifth frame starts at 133.47 ms and a frame lasts 33.37 ms; both are cut, giving
// 133 + 33 = 166.
TEST_F(TheoraVideoTest, DurationIsTheLastPageTimePlusOneFrame)
{
    struct Case {
        int frames, fpsNum, fpsDen;
        uint32_t duration;
    };
    // 30000/1001: the frame length is cut after the division in floating point (33 ms, not 0).
    for (const Case& c : {Case{10, 25, 1, 400}, Case{1, 25, 1, 40}, Case{5, 30000, 1001, 133 + 33}}) {
        VideoEnvironment::Write("v.ogv", CountingVideo(c.frames, c.fpsNum, c.fpsDen));
        COpaqueVideo video;
        ASSERT_TRUE(video.LoadFromFile("v.ogv"));
        EXPECT_EQ(video.GetDuration(), c.duration) << c.frames << " frames at " << c.fpsNum << "/" << c.fpsDen;
        EXPECT_EQ(video.GetFrameCount(), uint32_t(c.frames));
        EXPECT_EQ(video.GetWidth(), 16);
        EXPECT_EQ(video.GetHeight(), 16);
    }
}

TEST_F(TheoraVideoTest, LongFrameDeltaSkipsTheFramesInBetween)
{
    VideoEnvironment::Write("v.ogv", CountingVideo());
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    // The first frame is due right after loading, without any Advance.
    EXPECT_TRUE(video.IsFrameDue());
    video.Draw(env.Renderer(), 0, 0);
    EXPECT_EQ(FrameOnTexture(*video.GetTexture()), 0);

    video.Advance(210);
    video.Draw(env.Renderer(), 0, 0);
    // Frames 1 to 4 were decoded on the way but never converted: the decoder now holds frame 5 (200 ms),
    // which goes up at the next due draw.
    EXPECT_EQ(video.GetDecodedFrameTime(), 240u);
    // The decoded frame time is the end of the frame held, 240 for frame 5. At 250 ms that has
    // passed, so frame 6, which covers 240 to 280 ms, is the one shown.
    video.Advance(40);
    video.Draw(env.Renderer(), 0, 0);
    EXPECT_EQ(FrameOnTexture(*video.GetTexture()), 6);
    EXPECT_EQ(video.GetTime(), 250u);
}

TEST_F(TheoraVideoTest, MoveToTimeSeeksBothWaysAndIgnoresTheCurrentTimeAndTimesPastTheEnd)
{
    VideoEnvironment::Write("v.ogv", CountingVideo());
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    ASSERT_TRUE(video.AttachSound("music"));
    video.Advance(300);
    video.Draw(env.Renderer(), 0, 0);
    // Drops the call made when the sound was attached, so the list compared at the end holds only
    // the seeks.
    sound.calls.clear();

    video.MoveToTime(300); // the current time
    video.MoveToTime(401); // past the duration
    // Both requests return before touching the clock or the sound. The duration is 400, so 401 is
    // the first time past it.
    EXPECT_EQ(video.GetTime(), 300u);
    EXPECT_TRUE(sound.calls.empty());

    video.MoveToTime(80); // back: the decoders start again
    EXPECT_EQ(video.GetTime(), 80u);
    EXPECT_TRUE(video.IsFrameDue());
    video.Draw(env.Renderer(), 0, 0);
    // At 40 ms a frame, 80 ms is the start of frame 2, and 360 ms below is the start of frame 9,
    // the last one.
    EXPECT_EQ(FrameOnTexture(*video.GetTexture()), 2);

    video.MoveToTime(360); // forward
    video.Draw(env.Renderer(), 0, 0);
    EXPECT_EQ(FrameOnTexture(*video.GetTexture()), 9);
    // A seek moves the attached sound to the same time as the picture, once per accepted seek.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"position 7 80", "position 7 360"}));
}

TEST_F(TheoraVideoTest, LoopingRestartsAtTheEndAndASinglePassReleasesItself)
{
    // Four frames of 40 ms make a video of 160 ms, the length all the times below are measured
    // against.
    VideoEnvironment::Write("v.ogv", CountingVideo(4));
    COpaqueVideo looping;
    ASSERT_TRUE(looping.LoadFromFile("v.ogv"));
    ASSERT_TRUE(looping.AttachSound("music"));
    looping.CycleAfterEnd(true);
    EXPECT_EQ(sound.calls.back(), "repeat 7 -1");
    looping.Draw(env.Renderer(), 0, 0);
    looping.Advance(100);
    looping.Draw(env.Renderer(), 0, 0);
    // The clock reaches 170, past the end. The restart takes the last delta, 70, as the new time
    // rather than the 10 ms of overshoot, and the decoder runs up to frame 1, which ends at 80.
    looping.Advance(70);
    looping.Draw(env.Renderer(), 0, 0); // runs off the end (160 ms) and starts again at the frame delta
    EXPECT_TRUE(looping.IsLoaded());
    EXPECT_FALSE(looping.HasEnded());
    EXPECT_EQ(looping.GetTime(), 70u);
    EXPECT_EQ(looping.GetDecodedFrameTime(), 80u);
    looping.Draw(env.Renderer(), 0, 0);
    EXPECT_EQ(FrameOnTexture(*looping.GetTexture()), 2);
    // A frame delta longer than the whole video still wraps around instead of stalling at the end.
    looping.Advance(500);
    looping.Draw(env.Renderer(), 0, 0);
    EXPECT_FALSE(looping.HasEnded());
    // The delta is reduced by the duration: 500 % 160 = 20.
    EXPECT_EQ(looping.GetTime(), 500u % 160u);

    COpaqueVideo once;
    ASSERT_TRUE(once.LoadFromFile("v.ogv"));
    ASSERT_TRUE(once.AttachSound("music"));
    sound.calls.clear();
    // Without looping, passing 160 ms ends the video during the draw: the sound is stopped once
    // and the video is unloaded. The size stays readable, because the surface is kept until
    // Release.
    once.Advance(170);
    once.Draw(env.Renderer(), 0, 0);
    EXPECT_TRUE(once.HasEnded());
    EXPECT_FALSE(once.IsLoaded());
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop 7"}));
    EXPECT_EQ(once.GetWidth(), 16); // the surface stays until Release
    once.Release();
    EXPECT_EQ(once.GetWidth(), 0);
}

TEST_F(TheoraVideoTest, PausesNestAndCarryTheSound)
{
    VideoEnvironment::Write("v.ogv", CountingVideo());
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("v.ogv"));
    EXPECT_FALSE(video.AttachSound("missing"));
    ASSERT_TRUE(video.AttachSound("music"));
    // A failed attach still reaches the sound system, so both attempts are recorded; a later
    // attach on the same video can succeed.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"play missing -2 -2 -2 1 -2", "play music -2 -2 -2 1 -2"}));
    sound.calls.clear();
    video.Pause();
    video.Pause();
    // Two pauses need two resumes, so after the first one the video is still paused and the 100 ms
    // are ignored. The sound hears only the first pause and the last resume.
    video.Resume();
    video.Advance(100);
    EXPECT_EQ(video.GetTime(), 0u);
    video.Resume();
    // The surplus resume must not be carried over as credit, and it sends no second resume to the
    // sound.
    video.Resume(); // one too many: no effect
    video.Advance(100);
    EXPECT_EQ(video.GetTime(), 100u);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"pause 7", "resume 7"}));
}

TEST_F(TheoraVideoTest, LoadingAgainReplacesTheVideoAndItsSurface)
{
    VideoEnvironment::Write("small.ogv", CountingVideo());
    VideoShape wide;
    wide.width = 48;
    wide.height = 32;
    VideoEnvironment::Write("wide.ogv", EncodeFlat(wide, [](int) { return uint8_t(200); }));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("small.ogv"));
    ASSERT_TRUE(video.AttachSound("music"));
    ASSERT_TRUE(video.LoadFromFile("wide.ogv"));
    // Loading again first lets go of the old video's sound; the new video starts without one.
    EXPECT_EQ(sound.calls.back(), "stop 7");
    EXPECT_EQ(video.GetWidth(), 48);
    EXPECT_EQ(video.GetHeight(), 32);
    video.Draw(env.Renderer(), 0, 0);
    // The surface was made anew at 48 x 32; reusing the old 16 x 16 one would give 256 pixels
    // instead of 1536.
    EXPECT_EQ(VideoEnvironment::Uploaded(*video.GetTexture()).size(), 48u * 32u);
}

TEST_F(TheoraVideoTest, AlphaComesFromTheSecondVideosLuma)
{
    VideoShape shape;
    shape.width = 48;
    shape.frames = 2;
    VideoEnvironment::Write("colour.ogv", EncodeFlat(shape, [](int) { return uint8_t(150); }));
    // Three bands of 16 columns: luma 16, 126 and 235.
    VideoEnvironment::Write("alpha.ogv", kx::videogen::EncodeTheora(shape, [](int, const kx::videogen::Planes& p) {
                                for (int y = 0; y < 16; ++y)
                                    for (int x = 0; x < 48; ++x)
                                        p.y[y * p.yStride + x] = uint8_t(x < 16 ? 16 : x < 32 ? 126 : 235);
                            }));
    CTranslucentVideo video;
    ASSERT_TRUE(video.LoadFromFile("colour.ogv", "alpha.ogv"));
    video.Draw(env.Renderer(), 0, 0);
    const std::vector<uint32_t> pixels = VideoEnvironment::Uploaded(*video.GetTexture());
    ASSERT_EQ(pixels.size(), 48u * 16u);
    // Row 8 is mid-height, and columns 8, 24 and 40 are the middles of the three bands, away from
    // the edges where encoding smears the luma.
    const uint32_t row = 8 * 48;
    EXPECT_NEAR(double(pixels[row + 8] >> 24), 0, 2);
    // Luma 16 to 235 is stretched to 0 to 255: (126 - 16) * 255 / 219 is about 128.
    EXPECT_NEAR(double(pixels[row + 24] >> 24), 128, 2);
    EXPECT_NEAR(double(pixels[row + 40] >> 24), 255, 2);
    // The colour is not multiplied by the alpha: the half transparent band keeps the full grey of
    // luma 150.
    EXPECT_NEAR(double(pixels[row + 24] & 0xFF), GreyOf(150), 3);

    VideoEnvironment::Write("other.ogv", CountingVideo());
    kx::test::CLogCapture log;
    // A refused pair also unloads the one that was playing.
    EXPECT_FALSE(video.LoadFromFile("colour.ogv", "other.ogv")); // 48 x 16 against 16 x 16
    EXPECT_FALSE(video.IsLoaded());
    EXPECT_EQ(log.Count("differ in size"), 1) << log.Text();
}

// The video with its frame rate fields zeroed in the identification header (the first page, checksum redone).
std::vector<uint8_t> WithoutFrameRate(std::vector<uint8_t> bytes)
{
    // The first page holds just the 42 byte identification packet, so its header is 27 fixed bytes
    // plus one segment length. In the packet the frame rate numerator is at byte 22 and the
    // denominator at 26, four bytes each, hence the 8 bytes cleared.
    constexpr size_t kPageHeader = 28, kIdPacket = 42, kFrameRateAt = 22;
    std::memset(bytes.data() + kPageHeader + kFrameRateAt, 0, 8);
    ogg_page page{bytes.data(), long(kPageHeader), bytes.data() + kPageHeader, long(kIdPacket)};
    // Without a new checksum libogg would drop the page as corrupt, and the zero frame rate would
    // never be reached.
    ogg_page_checksum_set(&page);
    return bytes;
}

TEST_F(TheoraVideoTest, DamagedFilesAreRefusedWithALogLine)
{
    const std::vector<uint8_t> good = CountingVideo();
    std::vector<uint8_t> flipped = good;
    for (size_t i = 0; i < 200 && i < flipped.size(); ++i)
        flipped[i] ^= 0x5A;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"not a video", std::vector<uint8_t>(5000, 'x'), "no Theora stream"},
        {"cut in the headers", std::vector<uint8_t>(good.begin(), good.begin() + 120), "refused"},
        {"scrambled start", flipped, "refused"},
        {"no frame rate", WithoutFrameRate(good), "refused"},
        {"empty", {}, "not found or empty"},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        // The empty case writes no file and asks for a name that does not exist. The others
        // overwrite the same bad.ogv.
        if (!c.bytes.empty())
            VideoEnvironment::Write("bad.ogv", c.bytes);
        COpaqueVideo video;
        EXPECT_FALSE(video.LoadFromFile(c.bytes.empty() ? "absent.ogv" : "bad.ogv")) << c.name;
        EXPECT_EQ(video.GetWidth(), 0) << c.name;
        EXPECT_EQ(log.Count(c.logged), 1) << c.name << ": " << log.Text();
        video.Advance(50);
        video.Draw(env.Renderer(), 0, 0); // harmless
    }

    // A file cut after a few frames plays what it holds and then ends.
    const size_t cut = good.size() - 30; // inside the last page
    VideoEnvironment::Write("cut.ogv", std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("cut.ogv"));
    // Twenty steps of 40 ms are 800 ms, twice the whole video, so the bound only stops a video
    // that never ends. The loop normally leaves when the player unloads itself.
    for (int i = 0; i < 20 && video.IsLoaded(); ++i) {
        video.Advance(40);
        video.Draw(env.Renderer(), 0, 0);
    }
    EXPECT_TRUE(video.HasEnded());
}

// The header pages of a video (granule position 0) and the first half of the page after them: headers that
// parse, pictures that are cut off.
std::vector<uint8_t> CutAfterTheHeaders(const std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    // Walks the file page by page, each round feeding the remaining bytes to a fresh sync state
    // and taking one page. An Ogg page header is at least 27 bytes, so a shorter rest cannot hold
    // one.
    while (at + 27 <= bytes.size()) {
        ogg_page page{};
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, long(bytes.size() - at));
        std::memcpy(buffer, bytes.data() + at, bytes.size() - at);
        ogg_sync_wrote(&sync, long(bytes.size() - at));
        const bool found = ogg_sync_pageout(&sync, &page) == 1;
        // The page points into the sync state's buffer, so its length and granule position must be
        // read before the state is cleared.
        const size_t length = found ? size_t(page.header_len + page.body_len) : 0;
        const bool header = found && ogg_page_granulepos(&page) == 0;
        ogg_sync_clear(&sync);
        if (!found)
            break;
        // The first page with another granule position carries pictures. Cutting at half its
        // length leaves the headers whole and the page incomplete, so no picture can be decoded
        // from it.
        if (!header)
            return std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(at + length / 2));
        at += length;
    }
    // Reached when no picture page was found; the caller asserts that the result is not empty.
    return {};
}

TEST_F(TheoraVideoTest, AVideoCutAfterItsHeadersIsRefusedByNameForBothPlayers)
{
    // A name longer than a string keeps in place, so a read of the freed name shows.
    const char* kCut = "a_video_cut_right_after_its_headers.ogv";
    const std::vector<uint8_t> cut = CutAfterTheHeaders(CountingVideo());
    ASSERT_FALSE(cut.empty());
    VideoEnvironment::Write(kCut, cut);
    VideoEnvironment::Write("alpha.ogv", CountingVideo());
    {
        kx::test::CLogCapture log;
        COpaqueVideo video;
        EXPECT_FALSE(video.LoadFromFile(kCut));
        EXPECT_FALSE(video.IsLoaded());
        EXPECT_EQ(log.Count("video \"" + std::string(kCut) + "\": no picture could be decoded"), 1) << log.Text();
        // A refused player must accept the usual calls, a seek included, without a loaded video.
        video.Advance(40);
        video.Draw(env.Renderer(), 0, 0);
        video.MoveToTime(10);
    }
    {
        kx::test::CLogCapture log;
        CTranslucentVideo video;
        // The alpha video is whole, so the single log line has to name the colour video.
        EXPECT_FALSE(video.LoadFromFile(kCut, "alpha.ogv"));
        EXPECT_EQ(log.Count("video \"" + std::string(kCut) + "\": no picture could be decoded"), 1) << log.Text();
    }
}

TEST_F(TheoraVideoTest, PicturesBeyond4096OnASideAreRefusedWithALogLine)
{
    struct Case {
        int width, height;
        bool loads;
    };
    // 4096 itself is allowed, and one pixel more on either side alone is enough to be refused. A
    // refused video leaves the width at 0 and logs the size once.
    for (const Case c : {Case{4096, 16, true}, Case{4097, 16, false}, Case{16, 4097, false}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        VideoShape shape;
        shape.width = c.width;
        shape.height = c.height;
        shape.frames = 1;
        VideoEnvironment::Write("big.ogv", EncodeFlat(shape, [](int) { return uint8_t(100); }));
        kx::test::CLogCapture log;
        COpaqueVideo video;
        EXPECT_EQ(video.LoadFromFile("big.ogv"), c.loads) << size;
        EXPECT_EQ(video.GetWidth(), c.loads ? c.width : 0) << size;
        EXPECT_EQ(log.Count("the picture size " + size + " is not supported"), c.loads ? 0 : 1) << log.Text();
    }
}

TEST(YuvConversion, FixedPointTablesFollowTheColourFormulas)
{
    // Odd sizes, an odd picture offset and every chroma layout take the pixel-by-pixel path or the paired one.
    for (int shift : {0, 1}) {
        // The 7 x 5 picture at offset (1, 1) reaches the last column and row of the 8 x 6 luma
        // plane. With halved chroma the plane is 4 wide but its rows are 5 apart, so a converter
        // that steps by width instead of stride reads wrong samples.
        const int w = 7, h = 5, cw = shift ? 5 : 8, ch = shift ? 4 : 6;
        std::vector<uint8_t> y(size_t(8 * 6)), cb(size_t(cw * ch)), cr(cb.size());
        // The patterns spread over the byte range, including luma below 16 and above 235, so the
        // clamping is exercised too.
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t(i * 37 % 256);
        for (size_t i = 0; i < cb.size(); ++i) {
            cb[i] = uint8_t(i * 53 % 256);
            cr[i] = uint8_t(255 - i * 29 % 256);
        }
        kx::platform::YuvFrame f;
        f.planes[0] = {8, 6, 8, y.data()};
        f.planes[1] = {shift ? 4 : 8, shift ? 3 : 6, cw, cb.data()};
        f.planes[2] = {shift ? 4 : 8, shift ? 3 : 6, cw, cr.data()};
        f.picX = 1;
        f.picY = 1;
        f.width = w;
        f.height = h;
        std::vector<uint32_t> out(size_t(w * h));
        kx::platform::CYuvConverter::Convert(f, out.data());
        for (int py = 0; py < h; ++py) {
            for (int px = 0; px < w; ++px) {
                const double Y = y[size_t((py + 1) * 8 + px + 1)] - 16.0;
                // The offset is added before the halving. With shift 1, picture column 0 is plane
                // column 1 and uses chroma 0, while columns 1 and 2 share chroma 1; the first
                // column therefore has no partner.
                const size_t ci = size_t(((py + 1) >> shift) * cw + ((px + 1) >> shift));
                const double B = cb[ci] - 128.0, R = cr[ci] - 128.0;
                const auto clamp = [](double v) { return std::clamp(v, 0.0, 255.0); };
                const uint32_t p = out[size_t(py * w + px)];
                // The converter works in integers and this reference in doubles, so a difference
                // of one step is allowed. Red is in bits 16 to 23, green in 8 to 15, blue in 0 to
                // 7, and alpha is always full.
                EXPECT_NEAR(double(p >> 16 & 0xFF), clamp(1.164 * Y + 1.596 * R), 1.01) << px << "," << py;
                EXPECT_NEAR(double(p >> 8 & 0xFF), clamp(1.164 * Y - 0.391 * B - 0.813 * R), 1.01);
                EXPECT_NEAR(double(p & 0xFF), clamp(1.164 * Y + 2.018 * B), 1.01);
                EXPECT_EQ(p >> 24, 0xFFu);
            }
        }
    }
}

TEST(YuvConversion, AlphaFromLuma)
{
    // Values outside 16 to 235 are clamped, and the result is cut rather than rounded: 234 gives
    // 218 * 255 / 219 = 253.8, stored as 253.
    const std::pair<int, int> table[] = {{0, 0}, {16, 0}, {17, 1}, {126, 128}, {234, 253}, {235, 255}, {255, 255}};
    for (auto [luma, alpha] : table)
        EXPECT_EQ(kx::platform::CYuvConverter::AlphaFromLuma(uint8_t(luma)), alpha) << luma;
}

} // namespace
