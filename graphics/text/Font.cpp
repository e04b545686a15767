#include "graphics/text/Font.h"

#include <algorithm>
#include <atomic>

namespace kx::graphics {

void CFont::SetImage(const uint8_t* fontImage)
{
    static std::atomic<uint64_t> generations{0};
    image = fontImage;
    generation = ++generations;
    const FontImageHeader& h = fontimage::Header(fontImage);
    PixHeight = h.pixHeight;
    SpaceWidth = h.spaceWidth;
    LineSpacing = h.lineSpacing;
    SymbolGap = h.symbolGap;
    Baseline = h.baseline;
    PaddingLeft = h.paddingLeft;
    PaddingRight = h.paddingRight;
    PaddingTop = h.paddingTop;
    PaddingBottom = h.paddingBottom;
}

uint32_t CFont::GetStringWidth(std::u16string_view text) const
{
    // Summed as a float and truncated at the end, as every width measurement of the engine is.
    float width = 0;
    char16_t previous = 0;
    for (char16_t c : text) {
        if (const FontGlyph* glyph = FindGlyph(c))
            width += float(int64_t(glyph->advance) + SymbolGap + GetKerning(*glyph, previous));
        previous = c;
    }
    // Truncated through 64 bits, so a negative sum wraps as the engine's unsigned width always did.
    return static_cast<uint32_t>(static_cast<int64_t>(std::clamp(width, -9.2e18f, 9.2e18f)));
}

const FontGlyph& FindGlyphOrEmpty(const CFont& font, char16_t code)
{
    static const FontGlyph empty{};
    const FontGlyph* glyph = font.FindGlyph(code);
    return glyph ? *glyph : empty;
}

} // namespace kx::graphics
