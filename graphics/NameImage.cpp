/*
 * Hashes and orders name text by its raw bytes, so case matters.
 */
#include "graphics/NameImage.h"

namespace kx::graphics {

uint16_t HashNameText(std::string_view text)
{
    uint32_t h = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size(); i += 2) {
        const uint32_t word = bytes[i] | (i + 1 < text.size() ? uint32_t(bytes[i + 1]) << 8 : 0u);
        // Rotates the 16-bit hash right by one, then adds the next little-endian byte pair: "abc"
        // goes from 0x6261 to 0xB130 + 0x63 = 0xB193. Empty text gives 1.
        h = ((h >> 1) + ((h & 1) << 15) + word) & 0xFFFF;
    }
    return h == 0 ? 1 : uint16_t(h);
}

int CompareNameText(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace kx::graphics
