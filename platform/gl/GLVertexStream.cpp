#include "platform/gl/GLVertexStream.h"

#include <algorithm>
#include <cstring>

namespace kx::platform::gl {

namespace {

// Every attribute offset stays a multiple of its component size, and each draw starts on a cache line.
constexpr size_t kAlignment = 64;

size_t AlignUp(size_t value) { return (value + kAlignment - 1) & ~(kAlignment - 1); }

} // namespace

CGLVertexStream::CGLVertexStream(size_t regionBytes)
{
    glGenBuffers(1, &m_buffer);
    Allocate(AlignUp(std::max(regionBytes, kAlignment)));
}

CGLVertexStream::~CGLVertexStream()
{
    DeleteFences();
    glDeleteBuffers(1, &m_buffer);
}

void CGLVertexStream::DeleteFences()
{
    for (GLsync& fence : m_fences) {
        if (fence)
            glDeleteSync(fence);
        fence = nullptr;
    }
}

void CGLVertexStream::Allocate(size_t regionBytes)
{
    // New storage for the whole ring: draws still reading the old storage keep it until they finish,
    // so the fences guarding it are no longer needed.
    DeleteFences();
    m_regionBytes = regionBytes;
    m_region = 0;
    m_position = 0;
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_regionBytes * RegionCount), nullptr, GL_STREAM_DRAW);
}

void CGLVertexStream::EnterNextRegion()
{
    m_fences[m_region] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    const size_t next = (m_region + 1) % RegionCount;
    GLsync& fence = m_fences[next];
    if (fence && glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) == GL_TIMEOUT_EXPIRED &&
        m_regionBytes * 2 * RegionCount <= MaxRingBytes) {
        // Draws still read the region: the ring holds less than the frames in flight. A larger ring, once,
        // instead of waiting in every frame from now on.
        Allocate(m_regionBytes * 2);
        return;
    }
    m_region = next;
    m_position = m_region * m_regionBytes;
    if (fence) {
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1000000000)) == GL_TIMEOUT_EXPIRED) {}
        glDeleteSync(fence);
        fence = nullptr;
    }
}

size_t CGLVertexStream::Write(const void* data, size_t size)
{
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    if (size > m_regionBytes) {
        size_t grown = m_regionBytes;
        while (grown < size)
            grown *= 2;
        Allocate(grown);
    } else if (AlignUp(m_position) + size > (m_region + 1) * m_regionBytes) {
        EnterNextRegion();
    }
    const size_t offset = AlignUp(m_position);
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    bool written = false;
    if (target) {
        std::memcpy(target, data, size);
        written = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    }
    // A map the driver refused, or storage lost while mapped: the synchronised copy is slower but right.
    if (!written)
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
    m_position = offset + size;
    return offset;
}

void CGLVertexStream::Drawn(size_t size)
{
    m_unflushed += size;
    if (m_unflushed >= FlushBytes) {
        glFlush();
        m_unflushed = 0;
        ++m_flushes;
    }
}

} // namespace kx::platform::gl
