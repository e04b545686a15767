// A font image as read from a ".bindump" file: whatever passes the check must be readable in place and lay
// out text without reading outside the image or overflowing.
#include "graphics/text/Font.h"
#include "graphics/text/FontImage.h"
#include "graphics/text/TextRender.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap block of the exact size (aligned by the allocator), so any read past the end is caught.
    const std::vector<uint8_t> copy(data, data + size);
    const uint8_t* image = copy.data();
    if (!kx::graphics::fontimage::Validate(image, size))
        return 0;
    kx::graphics::CFont font;
    font.SetImage(image);
    const auto& header = kx::graphics::fontimage::Header(image);
    std::u16string text;
    const kx::graphics::FontGlyph* glyphs = kx::graphics::fontimage::Glyphs(image);
    for (uint32_t i = 0; i < header.glyphCount && text.size() < 512; ++i) {
        text.push_back(char16_t(glyphs[i].code ? glyphs[i].code : u'x'));
        if (i % 7 == 3)
            text.push_back(u' ');
        const auto* entries = reinterpret_cast<const kx::graphics::FontKerning*>(image + glyphs[i].kerningOffset);
        for (uint32_t k = 0; k < glyphs[i].kerningCount; ++k)
            font.GetKerning(glyphs[i], entries[k].previous);
    }
    text += u"\nAV To";
    volatile uint32_t width = font.GetStringWidth(text);
    (void)width;

    kx::graphics::CTextRender layout;
    using F = kx::graphics::CTextRender;
    const kx::misc::Rect<int> box(3, 4, 200, 120);
    for (uint32_t flags :
         {uint32_t(F::FlagWordWrap | F::FlagJustify | F::FlagMiddle), uint32_t(F::FlagCenter | F::FlagBottom)}) {
        kx::misc::Vector<int> textSize;
        layout.GetTextSize(font, text, box, flags, 0, textSize);
        kx::misc::Rect<int> charBox;
        layout.GetCharRect(font, text, box, flags, 0, int(text.size() / 2), charBox);
        int index = 0;
        bool left = false, upper = false;
        layout.HitTest(font, text, box, flags, 0, {50, 30}, false, index, left, upper);
    }
    return 0;
}
