#include "bindings/core/CoreBinder.h"

#include "script/Bind.h"
#include "script/FrameworkBinder.h"
#include "script/Lua.h"

namespace kx::bindings {

void DeclareAudioManager(kxbind::i::NamespaceDeclaration& core);

void BindCore(lua::CLua& lua)
{
    lua.BeginDeclaration();
    kxbind::i::NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kxbind::i::NamespaceDeclaration* core = kxbind::CHost::CreateNamespaceDeclaration("core");
    DeclareAudioManager(*core);
    kx->AddNamespace(core);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

void RegisterCoreBinder()
{
    lua::SetAreaBinder(lua::BindArea::Core, &BindCore);
}

} // namespace kx::bindings
