/*
 * Serves a file from memory: Fetch replaces the bytes and rewinds, while Read and Seek keep the
 * position within the size.
 */
#include "graphics/video/MemMapDataSource.h"

#include <algorithm>
#include <cstring>

namespace kx::graphics {

bool CMemMapDataSource::Fetch(std::string_view path)
{
    Release();
    m_path = path;
    m_file = core::CContentFile::Fetch(path);
    return bool(m_file);
}

void CMemMapDataSource::Release()
{
    m_file.Release();
    m_position = 0;
}

uint32_t CMemMapDataSource::Read(void* buffer, uint32_t count)
{
    // Near the end a read is cut short: at position 90 of 100, asking for 16 gives 10, and the
    // next read gives 0.
    const uint64_t left = m_file.Size() - std::min<uint64_t>(m_position, m_file.Size());
    const uint32_t n = uint32_t(std::min<uint64_t>(count, left));
    if (n) {
        std::memcpy(buffer, m_file.Data() + m_position, n);
        m_position += n;
    }
    return n;
}

void CMemMapDataSource::Seek(uint64_t position) { m_position = std::min<uint64_t>(position, m_file.Size()); }

} // namespace kx::graphics
