#include "bindings/graphics/GraphicsBinder.h"

#include "script/Bind.h"
#include "script/Lua.h"

namespace kx::lua {

void BindGraphics(CLua& lua)
{
    using namespace kx::bindings;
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

} // namespace kx::lua
