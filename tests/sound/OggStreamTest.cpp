// The decoder against the reference decoder, and its reads, rewinds, seeks, durations and refusals.
#include "sound/vorbis/OggStream.h"
#include "tests/sound/OggFixtures.h"
#include "tests/support/core/LogCapture.h"

#include "core/diag/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>

using kx::sound::COggStream;
using kx::test::MakeOgg;
using kx::test::OggShape;

namespace {

constexpr uint32_t Feed = 8192;

// Reads until the first read of 0 bytes. Each count must be even: the vector grows by n / 2
// samples while n bytes are copied into it.
std::vector<int16_t> DecodeAll(COggStream& stream, uint32_t chunk = 8192)
{
    std::vector<int16_t> samples;
    std::vector<uint8_t> block(chunk);
    for (;;) {
        const uint32_t n = stream.Read(block.data(), chunk);
        if (n == 0)
            break;
        const size_t at = samples.size();
        samples.resize(at + n / 2);
        std::memcpy(samples.data() + at, block.data(), n);
    }
    return samples;
}

// The order of the members matters: bytes is filled before the stream opens on it and is destroyed
// after the stream. The result of the open is not checked here, so tests ask IsOpen.
struct Opened {
    std::vector<uint8_t> bytes;
    COggStream stream{Feed};
    explicit Opened(const OggShape& shape) : bytes(MakeOgg(shape))
    {
        stream.OpenMemory(bytes.data(), uint32_t(bytes.size()));
    }
};

} // namespace

TEST(OggStream, SamplesEqualTheReferenceDecoderForMonoAndStereo)
{
    const OggShape cases[] = {
        {1, 22050, 1.0, 440, true, false},
        {2, 44100, 0.5, 300, true, false},
        {2, 44100, 0.05, 500, true, false}, // shorter than one read chunk
    };
    for (const OggShape& shape : cases) {
        Opened file(shape);
        ASSERT_TRUE(file.stream.IsOpen());
        EXPECT_EQ(file.stream.IsStereo(), shape.channels == 2);
        EXPECT_EQ(file.stream.GetRate(), uint32_t(shape.rate));
        // An odd chunk size exercises the partial-frame handling.
        const std::vector<int16_t> ours = DecodeAll(file.stream, 4093);
        const std::vector<int16_t> reference = kx::test::ReferenceSamples(file.bytes);
        // Sizes are compared first, so a wrong length is reported in numbers and stops the test
        // before the contents are compared.
        ASSERT_EQ(ours.size(), reference.size()) << shape.channels << " channels, " << shape.seconds << " s";
        EXPECT_TRUE(ours == reference);
        EXPECT_TRUE(file.stream.IsEnd());
        // At the end a read must return 0 without touching the buffer, hence the null pointer.
        EXPECT_EQ(file.stream.Read(nullptr, 8192), 0u);
    }
}

TEST(OggStream, ReadsWholeFramesAndEvenByteCounts)
{
    Opened stereo(OggShape{2, 44100, 0.5});
    uint8_t block[8192];
    uint32_t n = 0;
    // A read may give 0 before the end, so this goes on until the first one with data or until the
    // stream ends.
    while ((n = stereo.stream.Read(block, sizeof(block))) == 0 && !stereo.stream.IsEnd()) {}
    EXPECT_LE(n, 8192u);
    EXPECT_EQ(n % 4, 0u); // 2048 stereo frames at most

    Opened mono(OggShape{1, 22050, 0.5});
    // A mono frame is 2 bytes, so a request for 1001 can yield 1000 at most.
    const uint32_t odd = mono.stream.Read(block, 1001);
    EXPECT_EQ(odd % 2, 0u);
    EXPECT_LE(odd, 1000u);
}

TEST(OggStream, RewindPlaysTheSameSamplesAgain)
{
    Opened file(OggShape{2, 44100, 0.3});
    const std::vector<int16_t> first = DecodeAll(file.stream);
    ASSERT_TRUE(file.stream.IsEnd());
    // The rewind starts from a stream read to its end, so it must clear the end state as well as
    // the position.
    ASSERT_TRUE(file.stream.Rewind());
    EXPECT_FALSE(file.stream.IsEnd());
    EXPECT_TRUE(DecodeAll(file.stream) == first);
}

TEST(OggStream, DurationComesFromTheLastGranule)
{
    struct Case {
        OggShape shape;
        double seconds;
    } cases[] = {
        {{2, 44100, 1.0, 440, true}, 1.0},
        {{1, 22050, 0.5, 440, false}, 0.5}, // no end-of-stream mark on the last page
        {{1, 8000, 0.1, 440, true}, 0.1},   // a file smaller than one feed
    };
    for (const Case& c : cases) {
        Opened file(c.shape);
        ASSERT_TRUE(file.stream.IsOpen());
        // The tolerance is one sample period, about 0.023 ms at 44100 and 0.125 ms at 8000.
        EXPECT_NEAR(file.stream.GetDuration(), c.seconds, 1.0 / c.shape.rate) << c.seconds;
        // The scan leaves the stream where it was.
        const auto reference = kx::test::ReferenceSamples(file.bytes);
        // Decoding after GetDuration must still give the full sample count, which fails if the
        // scan moved the read position.
        EXPECT_EQ(DecodeAll(file.stream).size(), reference.size());
    }
}

TEST(OggStream, SeekLandsOnTheTargetSample)
{
    Opened file(OggShape{2, 44100, 1.0});
    const std::vector<int16_t> reference = kx::test::ReferenceSamples(file.bytes);
    ASSERT_TRUE(file.stream.SeekToTime(0.6));
    const std::vector<int16_t> after = DecodeAll(file.stream);
    // 0.6 s is frame 26460, or sample 52920 of the interleaved 88200, which leaves 35280 to read
    // after the seek.
    const size_t target = size_t(44100 * 0.6) * 2;
    ASSERT_EQ(after.size(), reference.size() - target);
    // The first block after a jump is still settling its overlap; from the next one on the samples match.
    const size_t settle = 2 * 2048;
    EXPECT_TRUE(std::equal(after.begin() + settle, after.end(), reference.begin() + target + settle));
}

TEST(OggStream, SeekRefusesTooSmallAndTooLargeTimes)
{
    kx::diag::Supress(true);
    Opened file(OggShape{1, 22050, 0.5});
    // 0.0005 s is only about 11 frames at 22050.
    EXPECT_FALSE(file.stream.SeekToTime(0.0005));
    EXPECT_FALSE(file.stream.SeekToTime(5.0)); // runs out of samples while skipping
}

TEST(OggStream, RefusesWhatItCannotPlay)
{
    // Made before the stream is opened, since the refusal is logged during the open.
    kx::test::CLogCapture log;
    Opened sixChannels(OggShape{6, 44100, 0.2});
    EXPECT_FALSE(sixChannels.stream.IsOpen());
    EXPECT_EQ(log.Count("6 channels refused"), 1);

    // One repeated byte never forms the "OggS" letters that start a page.
    const std::vector<uint8_t> notOgg(5000, 0x55);
    COggStream stream(Feed);
    EXPECT_FALSE(stream.OpenMemory(notOgg.data(), uint32_t(notOgg.size())));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(stream.IsEnd());
    EXPECT_EQ(stream.Read(nullptr, 100), 0u);
    // The same stream object takes one refused source after another, so a failed open must leave
    // it fit for the next call.
    EXPECT_FALSE(stream.Open("no/such/file.ogg"));

    std::vector<uint8_t> truncated = MakeOgg(OggShape{2, 44100, 0.5});
    truncated.resize(200); // inside the header packets
    EXPECT_FALSE(stream.OpenMemory(truncated.data(), uint32_t(truncated.size())));
}

TEST(OggStream, FindsTheVorbisStreamBehindAnotherOne)
{
    OggShape shape{2, 44100, 0.3};
    shape.leadingForeignStream = true;
    Opened file(shape);
    ASSERT_TRUE(file.stream.IsOpen());
    OggShape plain = shape;
    plain.leadingForeignStream = false;
    // The reference is made without the foreign stream: the extra page must add no samples and
    // change none.
    EXPECT_TRUE(DecodeAll(file.stream) == kx::test::ReferenceSamples(MakeOgg(plain)));
}

TEST(OggStream, DamagedMiddlePageIsSkippedAndDecodingGoesOn)
{
    std::vector<uint8_t> bytes = MakeOgg(OggShape{2, 44100, 4.0});
    const size_t full = kx::test::ReferenceSamples(bytes).size();
    // Past the header pages, which take the first few kilobytes.
    const size_t at = bytes.size() * 3 / 4;
    // XOR with a nonzero value changes each of the 64 bytes, so the page's checksum no longer
    // matches.
    for (size_t i = at; i < at + 64; ++i)
        bytes[i] ^= 0xA5;
    COggStream stream(Feed);
    ASSERT_TRUE(stream.OpenMemory(bytes.data(), uint32_t(bytes.size())));
    const std::vector<int16_t> samples = DecodeAll(stream);
    EXPECT_TRUE(stream.IsEnd());
    // The 4 s hold 352800 samples. More than a third must survive, and fewer than all shows that
    // the damage did cost some; the exact loss depends on where the pages fall.
    EXPECT_GT(samples.size(), full / 3);
    EXPECT_LT(samples.size(), full);
}
