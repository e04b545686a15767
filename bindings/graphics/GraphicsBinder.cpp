#include "bindings/graphics/GraphicsBinder.h"

#include "script/Bind.h"
#include "script/Lua.h"

namespace kx::bindings {

void BindGraphics(lua::CLua& lua)
{
    lua.BeginDeclaration();
    kxbind::i::NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kxbind::i::NamespaceDeclaration* graphics = kxbind::CHost::CreateNamespaceDeclaration("graphics");
    graphics->AddClass(DeclareRenderer())
        .AddClass(DeclareOpaqueVideo())
        .AddClass(DeclareTranslucentVideo())
        .AddClass(DeclareVideoPlayer())
        .AddClass(DeclareFlash());
    kx->AddNamespace(graphics);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
