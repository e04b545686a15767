// kx.graphics.Resolution: one display mode. Scripts only meet elements of their resolution lists, which they
// keep by reference: a removed element is reported instead of read. A value a field cannot take is refused.

#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/ResolutionList.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareResolution(kxbind::i::NamespaceDeclaration& scope)
{
    using graphics::Resolution;
    // Elements are checked on every use through their list's serials: a removed one gets the binding core's report.
    kxbind::i::ClassDeclaration<Resolution> resolution("Resolution");
    resolution.Liveness(&ListedResolution::Serial)
        .Member("Width", &Resolution::Width)
        .Member("Height", &Resolution::Height)
        .Member("Bpp32", &Resolution::Bpp32);
    scope.AddClass(resolution);
}

} // namespace kx::bindings
