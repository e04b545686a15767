/*
 * Vets a font image and searches it in place. Validate establishes what the lookups rely on but do
 * not check: codes in order, kerning ranges inside the image. A glyph from FindGlyph goes to
 * GetKerning together with the same image, since its kerning offset means nothing in another.
 */
#include "graphics/text/FontImage.h"

#include <algorithm>

namespace kx::graphics::fontimage {

bool Validate(const uint8_t* image, size_t size)
{
    if (!image || size < sizeof(FontImageHeader))
        return false;
    const FontImageHeader& header = Header(image);
    if (header.magic != FontImageHeader::Magic || header.size != size)
        return false;
    // Computed in 64 bits, so a huge glyphCount from a damaged file cannot wrap to a small offset
    // and pass.
    const uint64_t kerningStart = sizeof(FontImageHeader) + uint64_t(header.glyphCount) * sizeof(FontGlyph);
    if (kerningStart > size)
        return false;
    const FontGlyph* glyphs = Glyphs(image);
    for (uint32_t i = 0; i < header.glyphCount; ++i) {
        const FontGlyph& g = glyphs[i];
        if (i > 0 && glyphs[i - 1].code >= g.code)
            return false;
        if (g.kerningCount == 0)
            continue;
        const uint64_t end = uint64_t(g.kerningOffset) + uint64_t(g.kerningCount) * sizeof(FontKerning);
        // The lower bound is tested first, so the subtraction cannot wrap. With 2 glyphs,
        // kerningStart is 48 + 2 * 36 = 120: offset 124 is accepted, 122 is not.
        if (g.kerningOffset < kerningStart || (g.kerningOffset - kerningStart) % sizeof(FontKerning) != 0 || end > size)
            return false;
        const auto* entries = reinterpret_cast<const FontKerning*>(image + g.kerningOffset);
        for (uint32_t k = 1; k < g.kerningCount; ++k)
            if (entries[k - 1].previous > entries[k].previous)
                return false;
    }
    return true;
}

const FontGlyph* FindGlyph(const uint8_t* image, char16_t code)
{
    if (!image)
        return nullptr;
    const FontGlyph* first = Glyphs(image);
    const FontGlyph* last = first + Header(image).glyphCount;
    const FontGlyph* it =
        std::lower_bound(first, last, code, [](const FontGlyph& g, char16_t c) { return g.code < c; });
    // lower_bound stops at the first code not below the wanted one, which may be a neighbour,
    // hence the equality test.
    return it != last && it->code == code ? it : nullptr;
}

int GetKerning(const uint8_t* image, const FontGlyph& glyph, char16_t previous)
{
    // Returns before the image is touched, so the all-zero glyph works even with a null image.
    if (glyph.kerningCount == 0)
        return 0;
    const auto* first = reinterpret_cast<const FontKerning*>(image + glyph.kerningOffset);
    const auto* last = first + glyph.kerningCount;
    const auto* it =
        std::lower_bound(first, last, previous, [](const FontKerning& k, char16_t c) { return k.previous < c; });
    return it != last && it->previous == previous ? it->amount : 0;
}

} // namespace kx::graphics::fontimage
