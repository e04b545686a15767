#pragma once
// Base of the PNG and JPEG decoders: a memory source over a whole file and the four operations
// (size or pixels, from memory or from a content file).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace kx::misc::imagelib {

// Pixel blocks come from malloc so that decoders can hand over the block they filled.
struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
using PixelBlock = std::unique_ptr<uint32_t[], FreeDeleter>;

// width x height words 0xAARRGGBB in rows from the top (in memory: blue, green, red, alpha).
struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelBlock pixels;
};

// Sides beyond this are refused before any pixel block is allocated; no device takes them.
inline constexpr uint32_t MaxImageSide = 16384;

class CImageDecoder {
public:
    virtual ~CImageDecoder() = default;

    virtual bool SizeFromMemory(const uint8_t* bytes, size_t count, uint32_t& width, uint32_t& height);
    bool SizeFromFile(std::string_view path, uint32_t& width, uint32_t& height);
    virtual bool DecodeFromMemory(const uint8_t* bytes, size_t count, DecodedImage& image);
    bool DecodeFromFile(std::string_view path, DecodedImage& image);

    // Copies up to n bytes from the read position and advances it; returns the count copied.
    size_t Read(void* out, size_t n);

protected:
    void SetSource(const uint8_t* bytes, size_t count);
    size_t Remaining() const { return m_count - m_position; }

private:
    const uint8_t* m_bytes = nullptr;
    size_t m_count = 0;
    size_t m_position = 0;
};

} // namespace kx::misc::imagelib
