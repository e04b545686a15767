#include "bindings/misc/MiscBinder.h"

#include "bindings/misc/MiscDeclarers.h"
#include "bindings/misc/anim/AnimDeclarers.h"
#include "bindings/std/StdBindings.h"
#include "script/Host.h"
#include "script/Lua.h"

namespace kx::lua {

void BindMisc(CLua& lua)
{
    using namespace kxbind::i;
    lua.BeginDeclaration();
    BindStd(lua);
    lua.RegisterNamespace(DeclareGlobalFunctions());

    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    GenericClass* strings[9] = {};
    DeclareFixedStrings(strings);
    for (GenericClass* cls : strings)
        kx->AddClass(cls);

    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    misc->AddNamespace(DeclareAnimation());
    DeclareTextAndFileFunctions(*misc);
    DeclarePolygonFunctions(*misc);
    misc->AddClass(DeclareFloatVector("FloatVector"))
        .AddClass(DeclareIntVector("IntVector"))
        .AddClass(DeclareFloatRect("FloatRect"))
        .AddClass(DeclareIntRect("IntRect"))
        .AddClass(DeclareShortRect("ShortRect"));
    DeclareVectorFunctions(*misc);
    misc->AddClass(DeclarePoly4("Poly4"));
    DeclarePoly4Functions(*misc);
    misc->AddClass(DeclareFloatMatrix("FloatMatrix"));
    DeclareMatrixFunctions(*misc);
    misc->AddClass(DeclareLocation("Location"))
        .AddClass(DeclareFileWatcher("CFileWatcher"))
        .AddClass(DeclareStringTable("CStringTable"))
        .AddNamespace(DeclareStringTableInstance())
        .AddClass(DeclareLocalString("CLocalString"))
        .AddClass(DeclareRefCountedObj("CRefCountedObj"))
        .AddClass(DeclareXmlWriter("CXmlWriter"))
        .AddClass(DeclareXmlElement("CXmlElement"));
    DeclareMessageBoxFunctions(*misc);
    DeclareLineFunctions(*misc);
    misc->AddClass(DeclareBoolFloatPair("BoolFloatPair"));
    DeclareAngleFunction(*misc);
    kx->AddNamespace(misc);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::lua
