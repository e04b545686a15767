// kx.graphics.Resolution: one display mode. Scripts only meet elements of their resolution lists, which they
// keep by reference: a removed element is reported instead of read. A value a field cannot take is refused.

#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/ResolutionList.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareResolution(NamespaceDeclaration& scope)
{
    using graphics::Resolution;
    // The elements are live objects: a removed one gets the binding core's report.
    kxbind::i::ClassDeclaration<ListedResolution> resolution("Resolution");
    resolution.Member<unsigned>("Width", &Resolution::Width)
        .Member<unsigned>("Height", &Resolution::Height)
        .Member<bool>("Bpp32", &Resolution::Bpp32);
    scope.AddClass(resolution);
}

} // namespace kx::bindings
