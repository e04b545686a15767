// kx.graphics.CFont: a declared font, as the font manager hands it out: its metrics and glyph texture, and the
// width of a line of text.

#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/text/Font.h"
#include "graphics/texture/Texture.h"
#include "script/bind/Bind.h"

#include <string>

namespace kx::bindings {

namespace {
using graphics::CFont;
unsigned GetStringWidth(const CFont& font, const std::u16string& text) { return font.GetStringWidth(text); }
} // namespace

void DeclareFont(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CFont> font("CFont");
    font.Function("GetStringWidth", &GetStringWidth)
        .Member("PixHeight", &CFont::PixHeight)
        .Member("SpaceWidth", &CFont::SpaceWidth)
        .Member("LineSpacing", &CFont::LineSpacing)
        // Read-only for scripts: the font manager shares the glyph texture between fonts.
        .Member<const graphics::CTexture* const>("Texture", &CFont::Texture);
    scope.AddClass(font);
}

} // namespace kx::bindings
