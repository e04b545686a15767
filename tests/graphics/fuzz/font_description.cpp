// A font description file compiled into a font image: any document gives an image that passes the image
// check, and text laid out with it stays in bounds.
#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"
#include "graphics/text/FontImage.h"
#include "graphics/text/TextRender.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint32_t> words =
        kx::graphics::CFontCompiler(256, 128).Compile(reinterpret_cast<const char*>(data), size);
    const auto* image = reinterpret_cast<const uint8_t*>(words.data());
    if (!kx::graphics::fontimage::Validate(image, kx::graphics::fontimage::Header(image).size))
        std::abort();
    kx::graphics::CFont font;
    font.SetImage(image);
    const std::u16string text = u"AV To Wa\nab cd ef gh ij";
    volatile uint32_t width = font.GetStringWidth(text);
    (void)width;
    kx::graphics::CTextRender layout;
    kx::misc::Vector<int> textSize;
    layout.GetTextSize(font, text, {0, 0, 120, 80}, 0, 0, textSize);
    kx::misc::Rect<int> charBox;
    layout.GetCharRect(font, text, {0, 0, 120, 80},
                       kx::graphics::CTextRender::FlagWordWrap | kx::graphics::CTextRender::FlagJustify, 0, 12,
                       charBox);
    return 0;
}
