/*
 * Supplies the text tests with a small font description and compiles such descriptions into a
 * font, returned together with the image it was set up from.
 */
#include "TextFixtures.h"

#include "graphics/text/FontCompiler.h"

namespace kx::test {

std::string TestFontXml()
{
    // KernPairs and KernData match by position: V after A starts at 10 + 1 - 2 = 9.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<font>\n"
           " <Font Padding=\"0 0 0 0\" PixHeight=\"20\" Baseline=\"5\" Space=\"5\" SymbolGap=\"1\" LineGap=\"4\"\n"
           "       KernPairs=\"AV To\" KernData=\"-2 -1\"/>\n"
           " <Char Code=\"A\" Width=\"10\" Rect=\"0 0 10 19\"/>\n"
           " <Char Code=\"T\" Width=\"9\" Rect=\"10 0 19 19\"/>\n"
           " <Char Code=\"V\" Width=\"10\" Rect=\"19 0 29 19\"/>\n"
           " <Char Code=\"W\" Width=\"20\" Rect=\"29 0 49 19\"/>\n"
           " <Char Code=\"a\" Width=\"10\" Rect=\"49 0 59 19\"/>\n"
           " <Char Code=\"b\" Width=\"10\" Rect=\"59 0 69 19\"/>\n"
           " <Char Code=\"o\" Width=\"8\" Rect=\"69 0 77 19\"/>\n"
           "</font>\n";
}

CompiledFont CompileFont(const std::string& xml, uint32_t surfaceWidth, uint32_t surfaceHeight)
{
    CompiledFont out;
    out.image = kx::graphics::CFontCompiler(surfaceWidth, surfaceHeight).Compile(xml.data(), xml.size());
    // The image must already be in out here: moving a vector hands over its buffer, so this
    // address stays valid in the returned object.
    out.font.SetImage(reinterpret_cast<const uint8_t*>(out.image.data()));
    return out;
}

} // namespace kx::test
