#pragma once
// A small bitmap font for the text tests, compiled straight from its description (no texture needed for
// layout), and the description itself for the loaders.

#include "graphics/text/Font.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kx::test {

// Glyph advances a = b = A = V = 10, T = 9, o = 8, W = 20, all 20 pixels high with no padding; symbol gap 1,
// space 5, line gap 4 (lines 24 apart), baseline value 5 (so the font's baseline is 15); kerning A V -2,
// T o -1. A glyph's rectangle is its advance wide, side by side from x = 0 in code order.
std::string TestFontXml();

struct CompiledFont {
    std::vector<uint32_t> image;
    kx::graphics::CFont font;
};
// surfaceWidth/Height: the texture the coordinates divide by.
CompiledFont CompileFont(const std::string& xml, uint32_t surfaceWidth = 128, uint32_t surfaceHeight = 32);

} // namespace kx::test
