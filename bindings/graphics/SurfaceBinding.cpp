// kx.graphics.CSurface: the pixels behind a texture, as its GetSurface hands them out.

#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/texture/Surface.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CSurface;
int GetWidth(const CSurface& s) { return s.GetWidth(); }
int GetHeight(const CSurface& s) { return s.GetHeight(); }
} // namespace

void DeclareSurface(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CSurface> surface("CSurface");
    surface.Method("IsValid", &CSurface::IsValid).Function("GetWidth", &GetWidth).Function("GetHeight", &GetHeight);
    scope.AddClass(surface);
}

} // namespace kx::bindings
