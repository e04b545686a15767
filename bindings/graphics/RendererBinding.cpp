// The renderer as scripts hold it: an object passed to the drawing calls of the graphics classes.

#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/Renderer.h"
#include "script/Bind.h"

namespace kx::bindings {

kxbind::i::GenericClass* DeclareRenderer()
{
    kxbind::i::ClassDeclaration<graphics::CRenderer> renderer("CRenderer");
    return renderer;
}

} // namespace kx::bindings
