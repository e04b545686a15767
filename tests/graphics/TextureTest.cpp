/*
 * Exercises textures and the surfaces under them: picking animation frames by time, sharing and
 * copying of records, pixel addressing, uploads in several device formats, and the last-use order
 * with its memory account. The plain tests build records by hand and give them to a texture. The
 * fixture tests run on a recording device: when a surface needs its device texture it calls the
 * registered host, which creates and attaches one, and the tests read the bytes back from the
 * recorded level. The host is registered through a static call, so only one serves at a time.
 */
#include "graphics/texture/Texture.h"
#include "graphics/texture/Surface.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace kx;
using graphics::CSurface;
using graphics::CTexture;
using ImageRecord = graphics::CTexture::ImageRecord;
using graphics::UVRect;

// An animated record: frames of equal delays played in the given order.
ImageRecord* MakeAnimRecord(uint32_t type, std::vector<uint16_t> delays, std::vector<uint8_t> sequence)
{
    // The record has room for one rectangle per delay. A texture built on it frees it later,
    // unless the shared flag is set; then the test must free it.
    ImageRecord* r = CTexture::NewRecord(uint32_t(delays.size()));
    r->animType = type;
    r->frameCount = uint16_t(delays.size());
    r->delayCount = uint8_t(delays.size());
    r->sequenceCount = uint8_t(sequence.size());
    int total = 0;
    for (size_t i = 0; i < delays.size(); ++i) {
        r->delays[i] = delays[i];
    }
    for (size_t i = 0; i < sequence.size(); ++i) {
        r->sequence[i] = sequence[i];
        // A pass counts each sequence entry, so a repeated frame adds its delay again: four delays
        // of 100 with the sequence 0 1 2 3 3 2 give 600, not 400. Entries index the delays
        // unchecked and must be below their number.
        total += delays[sequence[i]];
    }
    // The length is stored in 16 signed bits, so the delays of one pass must not add up to more
    // than 32767.
    r->totalLength = int16_t(total);
    return r;
}

TEST(TextureTest, FrameByTimeFollowsTheSequence)
{
    struct Case {
        uint32_t type;
        std::vector<uint16_t> delays;
        std::vector<uint8_t> sequence;
        int time;
        int frame;
    };
    const std::vector<uint16_t> four{100, 100, 100, 100};
    const std::vector<uint8_t> inOrder{0, 1, 2, 3};
    const std::vector<uint8_t> pingPong{0, 1, 2, 3, 3, 2};
    // Types 2 and 3 wrap the time by the length of a pass. For type 2, 950 in a pass of 400 leaves
    // 150, which falls in entry 1. For type 3 the pass is 600 long, so 450 is in entry 4 (frame 3)
    // and 550 in entry 5 (frame 2).
    const Case cases[] = {
        {2, four, inOrder, 0, 0},         {2, four, inOrder, 99, 0},
        {2, four, inOrder, 100, 1},       {2, four, inOrder, 399, 3},
        {2, four, inOrder, 400, -1}, // exactly one pass: no frame (drawn as the first)
        {2, four, inOrder, 401, 0},       {2, four, inOrder, 950, 1},
        {1, four, inOrder, 400, 3}, // once: stays on the last entry
        {1, four, inOrder, 1000, 3},      {3, four, pingPong, 450, 3},
        {3, four, pingPong, 550, 2},      {2, {250}, {0}, 10000, 0}, // one delay: always frame 0
        {2, {0, 0, 0}, {0, 1, 2}, 50, 0}, // total length 0: the first entry instead of a division by zero
        {2, {0, 0, 0}, {2, 1, 0}, 50, 2}, {2, {100, 100}, {1}, 50, 1}, // a sequence of one entry
        {2, {100, 100}, {}, 50, -1},                                   // no sequence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " time " << c.time);
        // No surface is needed, because the frame is chosen from the record alone.
        CTexture t(nullptr, MakeAnimRecord(c.type, c.delays, c.sequence));
        EXPECT_EQ(t.GetFrameByTime(c.time), c.frame);
    }
}

TEST(TextureTest, TimeByFrameSumsTheDelaysBefore)
{
    CTexture t(nullptr, MakeAnimRecord(3, {100, 50, 20}, {0, 1, 2, 1}));
    // Positions index the sequence, not the frames. Its delays are 100, 50, 20 and again 50, so
    // the entries start at 0, 100, 150 and 170 and the pass lasts 220. Positions 4 and 5 lie past
    // the end and give 0, while the frame count stays 3.
    const int expected[] = {0, 100, 150, 170, 0, 0};
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(t.GetTimeByFrame(p), expected[p]) << p;
    }
    EXPECT_EQ(t.GetAnimTime(), 220);
    EXPECT_TRUE(t.IsAnimated());
    EXPECT_EQ(t.EnumFrames(), 3);
    // Beyond the frames, the first frame's rectangle.
    EXPECT_EQ(t.GetFrameSurfaceRect(7), t.GetSurfaceRect());
}

TEST(TextureTest, CopiesOwnTheirRecordUnlessItIsShared)
{
    CSurface surface(8, 8, 0);
    ImageRecord* declared = MakeAnimRecord(2, {100, 100}, {0, 1});
    // A byte snapshot of the whole record, with its rectangles. Comparing it at the end proves
    // that copying, assigning and destroying the copies never wrote to the source.
    const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(declared),
                                      reinterpret_cast<uint8_t*>(declared) +
                                          CTexture::ImageRecord::SizeFor(declared->frameCount));
    CTexture manager(&surface, declared);
    {
        CTexture copy(manager);
        EXPECT_NE(copy.GetRecord(), manager.GetRecord());
        EXPECT_EQ(copy.GetFrameByTime(150), 1);
        // Each texture holds one reference to the surface: the first and its copy make 2, the
        // assigned one makes 3, and leaving the block brings the count back to 1.
        EXPECT_EQ(surface.GetRefCount(), 2);
        CTexture assigned;
        assigned = copy;
        EXPECT_EQ(surface.GetRefCount(), 3);
    }
    EXPECT_EQ(surface.GetRefCount(), 1);
    EXPECT_EQ(manager.GetRecord(), declared);
    EXPECT_EQ(0, std::memcmp(before.data(), declared, before.size()));

    ImageRecord* shared = MakeAnimRecord(2, {100}, {0});
    // With this flag a copy takes the same pointer instead of duplicating the record, and neither
    // Release nor the destructors free it. It has to be set before a texture copies or drops the
    // record.
    shared->flags |= CTexture::kSharedRecordFlag;
    {
        CTexture a(&surface, shared);
        CTexture b(a);
        EXPECT_EQ(b.GetRecord(), shared);
        b.Release();
        EXPECT_EQ(b.GetRecord(), shared); // not freed, so not cleared
        EXPECT_EQ(b.GetSurface(), nullptr);
    }
    EXPECT_EQ(shared->frameCount, 1); // still readable: neither texture freed it
    // No texture owned the shared record, so it is freed here, after both users are gone.
    CTexture::FreeRecord(shared);
}

TEST(TextureTest, SizedTextureOnASurface)
{
    CSurface surface(64, 32, 0);
    // A size of zero or less means the surface's own size, taken for each side: 0 becomes 64 and
    // -5 becomes 32. Positive sizes are kept as given, as the 10 x 20 texture below shows.
    CTexture whole(&surface, 0, -5);
    EXPECT_EQ(whole.GetWidth(), 64);
    EXPECT_EQ(whole.GetHeight(), 32);
    EXPECT_EQ(whole.GetSurfaceRect(), (UVRect{0, 0, 1, 1}));
    EXPECT_FALSE(whole.IsAnimated());
    EXPECT_EQ(whole.GetFrameByTime(12345), 0);
    CTexture sized(&surface, 10, 20);
    EXPECT_EQ(sized.GetWidth(), 10);
    EXPECT_EQ(sized.GetHeight(), 20);
    EXPECT_EQ(surface.GetRefCount(), 2);
    CTexture none;
    EXPECT_EQ(none.GetSurfaceRect(), UVRect{});
    EXPECT_EQ(none.Pixel(0, 0, -1), 0u);
}

// Creates 32-bit recording textures for surfaces and keeps the memory account.
class TestHost final : public graphics::ISurfaceHost {
public:
    explicit TestHost(test::CRecordingDevice& device) : m_device(device) { CSurface::SetHost(this); }
    ~TestHost() { CSurface::SetHost(nullptr); }

    // Stands in for loading from a file: it finds the device format for the surface's code and
    // attaches an empty texture. A code outside the table attaches nothing, which is how the
    // refusal test gets a surface without a device texture.
    void LoadSurfaceData(CSurface& surface) override
    {
        ++loads;
        static const std::pair<uint8_t, uint32_t> formats[] = {
            {1, platform::Format::A8R8G8B8}, {3, platform::Format::A4R4G4B4}, {5, platform::Format::R5G6B5},
            {6, platform::Format::A1R5G5B5}, {11, platform::Format::Dxt1},    {13, platform::Format::Dxt3},
            {15, platform::Format::Dxt5}};
        for (const auto& [code, format] : formats) {
            if (code != surface.GetPixelFormat()) {
                continue;
            }
            platform::IDeviceTexture* texture = nullptr;
            m_device.CreateTexture(surface.GetWidth(), surface.GetHeight(), 1, 0, format, platform::Pool::Managed,
                                   &texture);
            // The byte count feeds the memory account. Multiplying before dividing by 8 keeps
            // formats of fewer than 8 bits per pixel from being cut to zero; a 4 x 4 surface at 32
            // bits gives 64 bytes.
            surface.AttachDeviceTexture(texture, surface.GetWidth() * surface.GetHeight() *
                                                     platform::FormatBitsPerPixel(format) / 8);
        }
    }
    void AddMemoryUse(uint64_t bytes) override { memory += bytes; }
    void SubMemoryUse(uint64_t bytes) override { memory -= bytes; }
    uint32_t CurrentTime() override { return now; }

    int loads = 0;
    uint32_t memory = 0;
    // The clock surfaces read for their last use. Tests set it by hand, so the order of use does
    // not depend on real time.
    uint32_t now = 1;

private:
    test::CRecordingDevice& m_device;
};

// The device must stay declared before the host, since members are built in that order and the
// host takes a reference to it. Surfaces local to a test body are gone before the destructor
// releases the device.
class SurfaceTest : public ::testing::Test {
protected:
    SurfaceTest() : device(new test::CRecordingDevice(platform::PresentParameters{})), host(*device) {}
    ~SurfaceTest() override { device->Release(); }

    // The cast holds because the host creates its textures on the recording device. The surface
    // must already have a device texture, so tests ask for one first.
    static test::CRecordingTexture* Recording(CSurface& s)
    {
        return static_cast<test::CRecordingTexture*>(s.PeekDeviceTexture());
    }

    test::CRecordingDevice* device;
    TestHost host;
};

TEST_F(SurfaceTest, PixelsOfAFrameAreAddressedInsideTheSurface)
{
    CSurface surface(8, 4, 0);
    // Two frames side by side, each 4 x 4.
    ImageRecord* r = MakeAnimRecord(2, {100, 100}, {0, 1});
    r->frameWidth = 4;
    r->frameHeight = 4;
    r->Frames()[0] = {0, 0, 0.5f, 1};
    r->Frames()[1] = {0.5f, 0, 1, 1};
    CTexture t(&surface, r);
    EXPECT_EQ(t.GetPixelPtr(0, 0, 0), nullptr); // no buffer yet
    EXPECT_EQ(t.Pixel(1, 1, 0), 0u);
    EXPECT_FALSE(t.SurfaceIsBuffer());

    t.CreateBuffer();
    ASSERT_TRUE(t.SurfaceIsBuffer());
    EXPECT_EQ(host.loads, 1); // the file went into the device first
    *t.GetPixelPtr(1, 2, 1) = 0xFF00FF00u;
    // Frame 1 starts at 0.5 of the 8 pixel width, so its x = 1 is surface column 5, and row 2
    // makes the index 2 * 8 + 5 = 21.
    EXPECT_EQ(surface.GetPixels()[2 * 8 + 5], 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(1, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(t.Pixel(1, 2, -1), 0u);
    // The limit is the frame, not the surface: column 4 exists in the surface but belongs to frame
    // 1.
    EXPECT_EQ(t.GetPixelPtr(4, 0, 0), nullptr); // x at the frame width
    EXPECT_EQ(t.GetPixelPtr(0, 4, 0), nullptr);
    EXPECT_EQ(t.GetPixelPtr(-1, 0, 0), nullptr);

    // Commit uploads the buffer, LoadBuffer reads the device back.
    t.CommitBits();
    uint32_t uploaded = 0;
    // A device row is 8 pixels of 4 bytes, 32 in all, so the pixel lies at byte 2 * 32 + 5 * 4 =
    // 84.
    std::memcpy(&uploaded, Recording(surface)->Bytes().data() + 2 * 32 + 5 * 4, 4);
    EXPECT_EQ(uploaded, 0xFF00FF00u);
    *t.GetPixelPtr(1, 2, 1) = 0;
    // The pixel was just cleared in the buffer, so the old colour can only come back from the
    // device.
    t.LoadBuffer();
    EXPECT_EQ(t.Pixel(1, 2, 1), 0xFF00FF00u);
    t.DropBuffer();
    EXPECT_FALSE(t.SurfaceIsBuffer());
}

TEST_F(SurfaceTest, UploadCopiesEachDeviceFormatWithTightAndPaddedRows)
{
    struct Case {
        uint8_t code;
        uint32_t rowBytes; // of an 8 x 8 surface
        uint32_t rows;
    };
    // The last three are block formats: 8 x 8 pixels are two rows of two 4 x 4 blocks. At 8 bytes
    // a block a row takes 16 bytes (code 11), at 16 bytes it takes 32 (codes 13 and 15).
    const Case cases[] = {{1, 32, 8}, {3, 16, 8}, {5, 16, 8}, {6, 16, 8}, {11, 16, 2}, {13, 32, 2}, {15, 32, 2}};
    for (const auto& c : cases) {
        for (const int padding : {0, 12}) {
            SCOPED_TRACE(testing::Message() << "format " << int(c.code) << " padding " << padding);
            CSurface surface(8, 8, 0);
            surface.SetPixelFormat(c.code);
            ASSERT_NE(surface.GetDeviceTexture(), nullptr);
            auto* level = Recording(surface)->Level(0);
            ASSERT_EQ(uint32_t(level->pitch), c.rowBytes);
            if (padding) {
                // A wider pitch forces the upload to step by pitch, not by row size: with 32 byte
                // rows and 12 of padding, row 1 lands at byte 44 while its source is at 32. The
                // storage is resized after the pitch because its size depends on it.
                level->pitch += padding;
                level->bytes.assign(size_t(level->pitch) * c.rows, 0xEE);
            }
            std::vector<uint8_t> data(c.rowBytes * c.rows);
            for (size_t i = 0; i < data.size(); ++i) {
                // Steps of 7 modulo 256 do not repeat within 256 bytes, the largest upload here,
                // so a misplaced row cannot match by chance.
                data[i] = uint8_t(i * 7 + 1);
            }
            ASSERT_TRUE(surface.UploadData(data.data(), uint32_t(data.size()), 8, 8, c.code));
            EXPECT_EQ(level->lastLockFlags, 0x2800u);
            for (uint32_t r = 0; r < c.rows; ++r) {
                EXPECT_EQ(0,
                          std::memcmp(level->bytes.data() + r * level->pitch, data.data() + r * c.rowBytes, c.rowBytes))
                    << "row " << r;
                if (padding) {
                    EXPECT_EQ(level->bytes[r * level->pitch + c.rowBytes], 0xEE); // padding untouched
                }
            }
        }
    }
}

TEST_F(SurfaceTest, UploadRefusesAWrongSizeAFailedLockAndShortData)
{
    CSurface surface(8, 8, 0);
    ASSERT_NE(surface.GetDeviceTexture(), nullptr);
    auto* level = Recording(surface)->Level(0);
    std::vector<uint8_t> data(8 * 8 * 4, 0x11);
    EXPECT_FALSE(surface.UploadData(data.data(), uint32_t(data.size()), 8, 4, 1));
    EXPECT_FALSE(surface.UploadData(data.data(), uint32_t(data.size()), 4, 8, 1));
    EXPECT_FALSE(surface.UploadData(data.data(), 100, 8, 8, 1));
    EXPECT_EQ(level->lockCount, 0u); // the texture was not touched
    // A failed lock is reported as false and leaves the surface usable: the same upload succeeds
    // once the lock does.
    level->lockResult = platform::result::InvalidCall;
    EXPECT_FALSE(surface.UploadData(data.data(), uint32_t(data.size()), 8, 8, 1));
    level->lockResult = platform::result::Ok;
    EXPECT_TRUE(surface.UploadData(data.data(), uint32_t(data.size()), 8, 8, 1));

    // A surface whose device texture cannot be made fails too.
    CSurface unknown(8, 8, 0);
    unknown.SetPixelFormat(8); // no device format for it in this host
    EXPECT_FALSE(unknown.UploadData(data.data(), uint32_t(data.size()), 8, 8, 8));
    EXPECT_EQ(unknown.GetDeviceTexture(), nullptr);
}

TEST_F(SurfaceTest, DeviceTexturesAreCountedAndOrderedByLastUse)
{
    auto a = std::make_unique<CSurface>(4, 4, CSurface::FlagOnDemand | CSurface::FlagUnloaded);
    auto b = std::make_unique<CSurface>(8, 8, 0);
    host.now = 10;
    a->GetDeviceTexture();
    EXPECT_FALSE(a->GetFlags() & CSurface::FlagUnloaded);
    host.now = 20;
    b->GetDeviceTexture();
    // 4 x 4 and 8 x 8 pixels of 4 bytes make 64 + 256 = 320 bytes.
    EXPECT_EQ(host.memory, 4u * 4 * 4 + 8 * 8 * 4);
    EXPECT_EQ(CSurface::LeastRecentlyUsed(), a.get());
    EXPECT_EQ(CSurface::MostRecentlyUsed(), b.get());

    host.now = 30;
    a->GetDeviceTexture(); // used again: moves to the tail
    EXPECT_EQ(CSurface::LeastRecentlyUsed(), b.get());
    EXPECT_EQ(CSurface::MostRecentlyUsed(), a.get());
    EXPECT_EQ(a->GetLastUse(), 30u);
    EXPECT_EQ(host.loads, 2);

    // The buffer is made so that Unload has both copies to drop, the pixels and the device
    // texture. The account falls by 64, and the list is left with one surface that is both its
    // head and its tail.
    a->CreateBuffer();
    a->Unload();
    EXPECT_TRUE(a->GetFlags() & CSurface::FlagUnloaded);
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(a->GetPixels(), nullptr);
    EXPECT_EQ(host.memory, 8u * 8 * 4);
    EXPECT_EQ(CSurface::LeastRecentlyUsed(), b.get());
    EXPECT_EQ(CSurface::MostRecentlyUsed(), b.get());

    const int alive = test::CRecordingTexture::Alive();
    // Destroying a surface without unloading it must still release its texture, return its memory
    // and take it off the list.
    b.reset();
    EXPECT_EQ(test::CRecordingTexture::Alive(), alive - 1);
    EXPECT_EQ(host.memory, 0u);
    EXPECT_EQ(CSurface::LeastRecentlyUsed(), nullptr);
    EXPECT_EQ(CSurface::MostRecentlyUsed(), nullptr);
}

} // namespace
