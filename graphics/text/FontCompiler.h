#pragma once
// Compiles a font description file (XML: a "Font" element with the line metrics and kerning pairs, one
// "Char" element per glyph) into a font image.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kx::graphics {

class CFontCompiler {
public:
    // Longer attribute values are not part of the format; they are ignored with a log line.
    static constexpr size_t MaxValueLength = 32767;

    // The texture coordinates divide by the font texture's surface size (0: coordinates stay 0).
    CFontCompiler(uint32_t surfaceWidth, uint32_t surfaceHeight)
        : m_surfaceWidth(surfaceWidth), m_surfaceHeight(surfaceHeight)
    {
    }

    // The image in a word buffer (so that its records are aligned); its byte size is the header's size field.
    // A document the XML reader gives up on still yields the glyphs read so far. source names the file in the
    // reports of values the font cannot draw with.
    std::vector<uint32_t> Compile(const char* data, size_t size, std::string_view source = {}) const;

private:
    uint32_t m_surfaceWidth;
    uint32_t m_surfaceHeight;
};

} // namespace kx::graphics
