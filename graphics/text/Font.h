#pragma once
// A bitmap font as the text renderer and widgets use it: a view of a font image shared by every font of the
// same description file, plus the declaration's name, colour and texture.

#include "core/lifetime/LiveObject.h"
#include "core/misc/Color.h"
#include "core/text/String.h"
#include "graphics/text/FontImage.h"

#include <cstdint>
#include <string_view>

namespace kx::graphics {

class CTexture;

class CFont : public misc::CLiveObject {
public:
    // Not owned: the font manager keeps the image for the life of the process.
    const uint8_t* image = nullptr;
    kx::String<char, 88> name;
    Color color{255, 255, 255, 255};
    CTexture* Texture = nullptr;
    // Copies of the image header's metrics.
    int32_t PixHeight = 0;
    int32_t SpaceWidth = 0;
    int32_t LineSpacing = 0;
    int32_t SymbolGap = 0;
    int32_t Baseline = 0;
    int32_t PaddingLeft = 0;
    int32_t PaddingRight = 0;
    int32_t PaddingTop = 0;
    int32_t PaddingBottom = 0;
    // Different for every SetImage in the process: what was laid out with one image is never taken for another's.
    uint64_t generation = 0;

    // Takes the image and the nine metrics of its header.
    void SetImage(const uint8_t* fontImage);
    const FontGlyph* FindGlyph(char16_t code) const { return fontimage::FindGlyph(image, code); }
    int GetKerning(const FontGlyph& glyph, char16_t previous) const
    {
        return fontimage::GetKerning(image, glyph, previous);
    }
    // The width of the text on one line: advances, symbol gaps (the last one included) and kerning.
    uint32_t GetStringWidth(std::u16string_view text) const;
};

// The font's glyph for the code, or a shared all-zero glyph.
const FontGlyph& FindGlyphOrEmpty(const CFont& font, char16_t code);

} // namespace kx::graphics
