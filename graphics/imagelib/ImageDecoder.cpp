/*
 * Reads a size or pixels through the memory operations that a derived decoder overrides; the file
 * versions fetch the whole file and pass its bytes on, and the base versions simply fail.
 */
#include "graphics/imagelib/ImageDecoder.h"

#include "core/files/ContentFile.h"

#include <cstring>

namespace kx::misc::imagelib {

bool CImageDecoder::SizeFromMemory(const uint8_t*, size_t, uint32_t&, uint32_t&) { return false; }

bool CImageDecoder::DecodeFromMemory(const uint8_t*, size_t, DecodedImage&) { return false; }

bool CImageDecoder::SizeFromFile(std::string_view path, uint32_t& width, uint32_t& height)
{
    const auto file = core::CContentFile::Fetch(path);
    return file && SizeFromMemory(file.Data(), file.Size(), width, height);
}

bool CImageDecoder::DecodeFromFile(std::string_view path, DecodedImage& image)
{
    const auto file = core::CContentFile::Fetch(path);
    return file && DecodeFromMemory(file.Data(), file.Size(), image);
}

void CImageDecoder::SetSource(const uint8_t* bytes, size_t count)
{
    // The bytes are borrowed and must outlive the reads. A null pointer forces the count to 0, so
    // Read copies nothing.
    m_bytes = bytes;
    m_count = bytes ? count : 0;
    m_position = 0;
}

size_t CImageDecoder::Read(void* out, size_t n)
{
    const size_t copied = n < Remaining() ? n : Remaining();
    if (copied > 0)
        std::memcpy(out, m_bytes + m_position, copied);
    m_position += copied;
    return copied;
}

} // namespace kx::misc::imagelib
