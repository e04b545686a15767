#pragma once
// The compiled form of a bitmap font, the same bytes in memory and in its ".bindump" file (little-endian):
// a header with the line metrics, the glyph records in ascending code, then every glyph's kerning entries.

#include <cstddef>
#include <cstdint>

namespace kx::graphics {

struct FontImageHeader {
    static constexpr uint32_t Magic = 0x01544E46; // "FNT" and revision 1

    uint32_t magic;
    uint32_t size;
    int32_t pixHeight;
    int32_t spaceWidth;
    int32_t lineSpacing;
    int32_t symbolGap;
    int32_t baseline;
    int32_t paddingLeft;
    int32_t paddingRight;
    int32_t paddingTop;
    int32_t paddingBottom;
    uint32_t glyphCount;
};
static_assert(sizeof(FontImageHeader) == 48);

struct FontGlyph {
    uint16_t code;
    uint16_t advance;
    int16_t x, y, width, height;
    float left, top, right, bottom;
    uint32_t kerningCount;
    // From the start of the image.
    uint32_t kerningOffset;
};
static_assert(sizeof(FontGlyph) == 36);

// The adjustment added before a glyph when it follows the character previous.
struct FontKerning {
    uint16_t previous;
    int16_t amount;
};
static_assert(sizeof(FontKerning) == 4);

namespace fontimage {

inline const FontImageHeader& Header(const uint8_t* image) { return *reinterpret_cast<const FontImageHeader*>(image); }
inline const FontGlyph* Glyphs(const uint8_t* image)
{
    return reinterpret_cast<const FontGlyph*>(image + sizeof(FontImageHeader));
}

// The whole image checked before use: sizes, glyph count, every kerning range inside the image and on an
// entry boundary, codes strictly ascending and each glyph's entries ascending. image must be 4-byte aligned.
bool Validate(const uint8_t* image, size_t size);

// Binary searches over the image in place; null / 0 when absent.
const FontGlyph* FindGlyph(const uint8_t* image, char16_t code);
int GetKerning(const uint8_t* image, const FontGlyph& glyph, char16_t previous);

} // namespace fontimage
} // namespace kx::graphics
