#pragma once
// The vertex bytes of the device's immediate draws on their way to the driver. One buffer is split into a
// ring of regions: each draw's bytes go through an unsynchronised map into storage no pending draw reads,
// and a region is fenced when left and waited for when reached again (while the ring is small it grows
// instead). The work is flushed once a full batch's worth has been drawn, so the rasteriser starts while
// the next batch is built.

#include "platform/gl/GLFunctions.h"

#include <array>
#include <cstddef>

namespace kx::platform::gl {

class CGLVertexStream {
public:
    static constexpr size_t RegionCount = 4;
    static constexpr size_t DefaultRegionBytes = size_t(1) << 20;
    // The ring grows up to this when draws still read the region it comes back to; past it, it waits.
    static constexpr size_t MaxRingBytes = size_t(64) << 20;
    // A draw of this many bytes is a full batch of the device batcher (192,000 bytes) or close to one.
    static constexpr size_t FlushBytes = 128 * 1024;

    // Needs the device's context current, here and in every call.
    explicit CGLVertexStream(size_t regionBytes = DefaultRegionBytes);
    ~CGLVertexStream();
    CGLVertexStream(const CGLVertexStream&) = delete;
    CGLVertexStream& operator=(const CGLVertexStream&) = delete;

    // Copies size bytes into the buffer, left bound to GL_ARRAY_BUFFER; returns their byte offset.
    size_t Write(const void* data, size_t size);
    // Counts a draw of size bytes just issued and flushes when a full batch's worth has gathered.
    void Drawn(size_t size);

    size_t RegionBytes() const { return m_regionBytes; }
    size_t Flushes() const { return m_flushes; }

private:
    void Allocate(size_t regionBytes);
    void EnterNextRegion();
    void DeleteFences();

    GLuint m_buffer = 0;
    size_t m_regionBytes = 0;
    size_t m_region = 0;
    size_t m_position = 0;
    size_t m_unflushed = 0;
    size_t m_flushes = 0;
    std::array<GLsync, RegionCount> m_fences{};
};

} // namespace kx::platform::gl
