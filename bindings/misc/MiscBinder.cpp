#include "bindings/misc/MiscBinder.h"

#include "bindings/misc/MiscDeclarers.h"
#include "bindings/std/StdBindings.h"
#include "script/Host.h"
#include "script/Lua.h"

namespace kx::lua {

void BindMisc(CLua& lua)
{
    using namespace kxbind::i;
    lua.BeginDeclaration();
    BindStd(lua);

    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    GenericClass* strings[9] = {};
    DeclareFixedStrings(strings);
    for (GenericClass* cls : strings)
        kx->AddClass(cls);

    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    misc->AddClass(DeclareFloatVector("FloatVector"))
        .AddClass(DeclareIntVector("IntVector"))
        .AddClass(DeclareFloatRect("FloatRect"))
        .AddClass(DeclareIntRect("IntRect"))
        .AddClass(DeclareShortRect("ShortRect"))
        .AddClass(DeclareFloatMatrix("FloatMatrix"))
        .AddClass(DeclareBoolFloatPair("BoolFloatPair"));
    kx->AddNamespace(misc);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::lua
