// The frame path to the driver: the vertex ring of the OpenGL device, its flushes, the legacy path behind
// KX_GL_LEGACY_STREAM, and the heap thresholds.

#include "graphics/device/DeviceBatcher.h"
#include "platform/FramePipeline.h"
#include "platform/gl/GLDevice.h"
#include "platform/gl/GLVertexStream.h"
#include "tests/support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace kx;
using namespace kx::graphics;
using namespace kx::platform;
using kx::platform::gl::CGLVertexStream;

namespace {

constexpr int kSize = 64;

std::vector<uint8_t> Bytes(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

std::vector<uint8_t> BufferBytes(size_t offset, size_t size)
{
    std::vector<uint8_t> bytes(size);
    glGetBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), bytes.data());
    return bytes;
}

// Sets KX_GL_LEGACY_STREAM for the life of the object, as it was before afterwards.
class LegacySwitch {
public:
    explicit LegacySwitch(const char* value)
    {
        if (const char* old = std::getenv("KX_GL_LEGACY_STREAM"))
            m_old = old, m_had = true;
        setenv("KX_GL_LEGACY_STREAM", value, 1);
    }
    ~LegacySwitch()
    {
        if (m_had)
            setenv("KX_GL_LEGACY_STREAM", m_old.c_str(), 1);
        else
            unsetenv("KX_GL_LEGACY_STREAM");
    }

private:
    std::string m_old;
    bool m_had = false;
};

class VertexStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<test::CGLTestWindow>(kSize, kSize);
        ASSERT_TRUE(window->Ready()) << window->Error();
    }
    std::unique_ptr<test::CGLTestWindow> window;
};

TEST_F(VertexStreamTest, WritesLandAtTheirOffsetsThroughWrapAndGrowth)
{
    // Four regions of 256 bytes; offsets start on 64-byte boundaries.
    CGLVertexStream stream(false, 256);
    struct Step {
        size_t size;
        size_t offset;
        size_t regionBytes;
    };
    const Step steps[] = {
        {100, 0, 256},    // region 0
        {100, 128, 256},  // aligned after the first
        {100, 256, 256},  // does not fit the rest of region 0: region 1
        {200, 512, 256},  // region 2
        {256, 768, 256},  // a whole region: region 3
        {10, 0, 256},     // the ring wraps to region 0
        {600, 0, 1024},   // larger than a region: the regions grow and start again
        {300, 640, 1024}, // fits the rest of the grown region 0
        {600, 1024, 1024},
    };
    uint8_t seed = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "write of " << step.size << " bytes, step " << int(seed));
        const std::vector<uint8_t> bytes = Bytes(step.size, seed++);
        EXPECT_EQ(stream.Write(bytes.data(), bytes.size()), step.offset);
        EXPECT_EQ(stream.RegionBytes(), step.regionBytes);
        EXPECT_EQ(BufferBytes(step.offset, step.size), bytes);
    }
}

TEST_F(VertexStreamTest, FlushesOnceAFullBatchHasBeenDrawn)
{
    CGLVertexStream ring(false);
    ring.Drawn(CGLVertexStream::FlushBytes / 2);
    ring.Drawn(CGLVertexStream::FlushBytes / 2 - 1);
    EXPECT_EQ(ring.Flushes(), 0u);
    ring.Drawn(1);
    EXPECT_EQ(ring.Flushes(), 1u);
    ring.Drawn(CGLVertexStream::FlushBytes * 3);
    EXPECT_EQ(ring.Flushes(), 2u);

    CGLVertexStream legacy(true);
    legacy.Drawn(CGLVertexStream::FlushBytes * 3);
    EXPECT_EQ(legacy.Flushes(), 0u);
    const std::vector<uint8_t> first = Bytes(300, 7), second = Bytes(200, 9);
    EXPECT_EQ(legacy.Write(first.data(), first.size()), 0u);
    EXPECT_EQ(legacy.Write(second.data(), second.size()), 0u);
    EXPECT_EQ(BufferBytes(0, second.size()), second);
}

// Through the batcher on both paths: every full batch lands where it was pushed, across more batches than
// the ring holds, and a single draw larger than a region.
class StreamedDrawTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        LegacySwitch legacy(GetParam());
        window = std::make_unique<test::CGLTestWindow>(kSize, kSize);
        ASSERT_TRUE(window->Ready()) << window->Error();
        batcher = std::make_unique<CDeviceBatcher>();
        ASSERT_TRUE(batcher->InitDeviceStates());
        ASSERT_TRUE(batcher->BeginScene());
    }
    void TearDown() override
    {
        if (batcher && window && window->Ready())
            batcher->EndScene();
        batcher.reset();
        window.reset();
    }

    // A one-pixel quad at (x, y).
    static void PixelQuad(ScreenVertex* out, int x, int y, uint32_t colour)
    {
        const float x0 = float(x) - 0.5f, y0 = float(y) - 0.5f, x1 = x0 + 1, y1 = y0 + 1;
        const ScreenVertex v[6] = {{x0, y0, 0, 1, colour, 0, 0, 0}, {x1, y0, 0, 1, colour, 0, 1, 0},
                                   {x0, y1, 0, 1, colour, 0, 0, 1}, {x1, y0, 0, 1, colour, 0, 1, 0},
                                   {x1, y1, 0, 1, colour, 0, 1, 1}, {x0, y1, 0, 1, colour, 0, 0, 1}};
        std::memcpy(out, v, sizeof v);
    }
    static uint32_t Colour(int i) { return 0xFF000000u | uint32_t(i * 8) << 16 | uint32_t(255 - i * 8) << 8 | 0x80; }

    const gl::CGLVertexStream* Stream() const
    {
        return static_cast<gl::CGLDevice*>(window->Device())->Stream();
    }

    std::unique_ptr<test::CGLTestWindow> window;
    std::unique_ptr<CDeviceBatcher> batcher;
};

TEST_P(StreamedDrawTest, EveryBatchDrawsItsOwnVertices)
{
    const bool legacy = std::strcmp(GetParam(), "1") == 0;
    ASSERT_NE(Stream(), nullptr);
    EXPECT_EQ(Stream()->Legacy(), legacy);

    // 30 full batches of 192,000 bytes pass the default ring (4 x 1 MB) once: batch i paints pixel (i, 0).
    constexpr int kBatches = 30;
    constexpr uint32_t kQuadsPerBatch = CDeviceBatcher::BatchBytes / (6 * sizeof(ScreenVertex));
    ScreenVertex quad[6];
    for (int batch = 0; batch < kBatches; ++batch) {
        PixelQuad(quad, batch, 0, Colour(batch));
        for (uint32_t i = 0; i < kQuadsPerBatch; ++i)
            batcher->PushScreenVertices(PrimitiveType::TriangleList, quad, 6);
    }
    batcher->Flush();
    EXPECT_EQ(Stream()->Flushes(), legacy ? 0u : size_t(kBatches));

    // One draw of 2 MB, more than a region: quads on row 1 with the last one painting (5, 1).
    const uint32_t quads = (2u << 20) / (6 * sizeof(ScreenVertex));
    std::vector<ScreenVertex> big(size_t(quads) * 6);
    for (uint32_t i = 0; i < quads; ++i)
        PixelQuad(&big[size_t(i) * 6], 4, 1, Colour(4));
    PixelQuad(&big[size_t(quads - 1) * 6], 5, 1, Colour(5));
    ASSERT_FALSE(Failed(window->Device()->DrawPrimitiveUP(PrimitiveType::TriangleList, quads * 2, big.data(),
                                                           sizeof(ScreenVertex))));
    // And a small draw after it.
    PixelQuad(quad, 6, 1, Colour(6));
    batcher->PushScreenVertices(PrimitiveType::TriangleList, quad, 6);
    batcher->Flush();
    if (!legacy) {
        EXPECT_GE(Stream()->RegionBytes(), size_t(2) << 20);
    }

    for (int batch = 0; batch < kBatches; ++batch) {
        SCOPED_TRACE(batch);
        EXPECT_EQ(window->BackBufferPixel(batch, 0) & 0xFFFFFF, Colour(batch) & 0xFFFFFF);
    }
    for (int x : {4, 5, 6}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(window->BackBufferPixel(x, 1) & 0xFFFFFF, Colour(x) & 0xFFFFFF);
    }
    EXPECT_EQ(window->BackBufferPixel(7, 1) & 0xFFFFFF, 0u);
}

INSTANTIATE_TEST_SUITE_P(RingAndLegacy, StreamedDrawTest, ::testing::Values("0", "1"),
                         [](const auto& info) { return std::strcmp(info.param, "1") == 0 ? "Legacy" : "Ring"; });

#if defined(__SANITIZE_ADDRESS__)
#define KX_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_OWN_ALLOCATOR 1
#endif
#endif

TEST(FrameHeapTest, FrameSizedBlocksStayInTheHeapOnceFreed)
{
#ifdef KX_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator replaces malloc";
#else
    unsetenv("KX_GL_LEGACY_STREAM");
    ASSERT_TRUE(KeepFrameMemoryMapped());
    EXPECT_TRUE(KeepFrameMemoryMapped());
    // By default a 4 MB block is a mapping of its own, returned to the system when freed.
    const struct mallinfo2 before = mallinfo2();
    auto* block = static_cast<volatile char*>(std::malloc(4 << 20));
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    const struct mallinfo2 during = mallinfo2();
    std::free(const_cast<char*>(block));
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(during.hblks, before.hblks);
    EXPECT_EQ(after.arena, during.arena);
    EXPECT_GE(after.fordblks, size_t(4) << 20);
#endif
}

} // namespace
