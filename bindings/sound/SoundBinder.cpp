/*
 * Registers a kx namespace holding an empty sound namespace, inside a declaration bracket that it
 * opens and closes itself.
 */
#include "bindings/sound/SoundBinder.h"

#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

void BindSound(lua::CLua& lua)
{
    lua.BeginDeclaration();
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(kxbind::CHost::CreateNamespaceDeclaration("sound"));
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
