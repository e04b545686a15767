// The frame path to the driver: the vertex ring of the OpenGL device, its flushes and the heap thresholds
// (the ring's draws are in GLDevicePixelTest).

#include "platform/FramePipeline.h"
#include "platform/gl/GLVertexStream.h"
#include "tests/support/GLTestWindow.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

using namespace kx;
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
    CGLVertexStream stream(256);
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
    CGLVertexStream ring;
    ring.Drawn(CGLVertexStream::FlushBytes / 2);
    ring.Drawn(CGLVertexStream::FlushBytes / 2 - 1);
    EXPECT_EQ(ring.Flushes(), 0u);
    ring.Drawn(1);
    EXPECT_EQ(ring.Flushes(), 1u);
    ring.Drawn(CGLVertexStream::FlushBytes * 3);
    EXPECT_EQ(ring.Flushes(), 2u);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KX_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KX_OWN_ALLOCATOR 1
#endif
#endif

TEST(FrameHeapTest, FrameSizedBlocksStayInTheHeapOnceFreed)
{
#ifdef KX_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator replaces malloc";
#else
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
