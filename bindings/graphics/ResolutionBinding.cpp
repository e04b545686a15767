// kx.graphics.Resolution: one display mode. Scripts only meet elements of their resolution lists, which they
// keep by reference: a removed element is reported instead of read.

#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/ResolutionList.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {
using graphics::Resolution;
// The element a field access reaches, refused once its list let it go (the value may outlive it).
Resolution& Live(Resolution& r)
{
    if (!ListedResolution::Serial(&r))
        resolutions::Refuse("the element was removed from its list");
    return r;
}
template <auto Field>
auto Get(Resolution& r)
{
    return Live(r).*Field;
}
template <auto Field, class V>
void Set(Resolution& r, V v)
{
    Live(r).*Field = v;
}
} // namespace

void DeclareResolution(kxbind::i::NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<Resolution> resolution("Resolution");
    resolution.Liveness(&ListedResolution::Serial)
        .Property("Width", &Get<&Resolution::Width>, &Set<&Resolution::Width, unsigned>)
        .Property("Height", &Get<&Resolution::Height>, &Set<&Resolution::Height, unsigned>)
        .Property("Bpp32", &Get<&Resolution::Bpp32>, &Set<&Resolution::Bpp32, bool>);
    scope.AddClass(resolution);
}

} // namespace kx::bindings
