// kx.graphics.UVRect: a frame's corners in texture coordinates, as textures hand them out.

#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/texture/UVRect.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareUVRect(NamespaceDeclaration& scope)
{
    using graphics::UVRect;
    kxbind::i::ClassDeclaration<UVRect> rect("UVRect");
    rect.Member("u1", &UVRect::u1).Member("v1", &UVRect::v1).Member("u2", &UVRect::u2).Member("v2", &UVRect::v2);
    scope.AddClass(rect);
}

} // namespace kx::bindings
