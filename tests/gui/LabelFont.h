#pragma once
// The bitmap font of the label tests: "A" and "B" 10 pixels wide, space 6, no symbol gap, 20 pixels high with
// lines 24 apart; every glyph cut from a solid 32 x 32 texture, so drawn text is a run of solid boxes. A test may
// add glyphs of its own (<Char> elements).

#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"

#include <string>
#include <vector>

namespace kx::test {

inline std::string LabelFontXml(const std::string& moreChars = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font>\n"
           " <Font Padding=\"0 0 0 0\" PixHeight=\"20\" Baseline=\"5\" Space=\"6\" SymbolGap=\"0\" LineGap=\"4\"/>\n"
           " <Char Code=\"A\" Width=\"10\" Rect=\"0 0 10 20\"/>\n"
           " <Char Code=\"B\" Width=\"10\" Rect=\"10 0 20 20\"/>\n" +
           moreChars + "</font>\n";
}

struct CLabelFont {
    std::string xml;
    std::vector<uint32_t> image;
    graphics::CFont font;
    explicit CLabelFont(const std::string& moreChars = "")
        : xml(LabelFontXml(moreChars)), image(graphics::CFontCompiler(32, 32).Compile(xml.data(), xml.size()))
    {
        font.SetImage(reinterpret_cast<const uint8_t*>(image.data()));
    }
};

} // namespace kx::test
