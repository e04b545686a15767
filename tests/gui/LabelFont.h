#pragma once
// The bitmap font of the label tests: "A" and "B" 10 pixels wide, space 6, no symbol gap, 20 pixels high with
// lines 24 apart; every glyph cut from a solid 32 x 32 texture, so drawn text is a run of solid boxes.

#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"

#include <string>
#include <vector>

namespace kx::test {

inline std::string LabelFontXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font>\n"
           " <Font Padding=\"0 0 0 0\" PixHeight=\"20\" Baseline=\"5\" Space=\"6\" SymbolGap=\"0\" LineGap=\"4\"/>\n"
           " <Char Code=\"A\" Width=\"10\" Rect=\"0 0 10 20\"/>\n"
           " <Char Code=\"B\" Width=\"10\" Rect=\"10 0 20 20\"/>\n"
           "</font>\n";
}

struct CLabelFont {
    std::vector<uint32_t> image = graphics::CFontCompiler(32, 32).Compile(LabelFontXml().data(), LabelFontXml().size());
    graphics::CFont font;
    CLabelFont() { font.SetImage(reinterpret_cast<const uint8_t*>(image.data())); }
};

} // namespace kx::test
