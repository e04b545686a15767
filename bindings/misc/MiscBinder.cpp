/*
 * Declares the script classes and functions of this area in one pass between BeginDeclaration and
 * EndDeclaration. BindStd runs first; after it each namespace is created, filled by its declarers
 * and passed on. A declarer receives just the namespace it adds to, so the calls here decide where
 * each name appears to scripts.
 */
#include "bindings/misc/MiscBinder.h"

#include "bindings/misc/anim/AnimBinder.h"
#include "bindings/std/StdBinder.h"
#include "script/bind/Host.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

void BindMisc(lua::CLua& lua)
{
    lua.BeginDeclaration();
    BindStd(lua);
    NamespaceDeclaration* globals = kxbind::CHost::CreateNamespaceDeclaration("");
    DeclareGlobalFunctions(*globals);
    lua.RegisterNamespace(globals);

    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    DeclareFixedStrings(*kx);

    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    DeclareAnimation(*misc);
    DeclareTextAndFileFunctions(*misc);
    DeclarePolygonFunctions(*misc);
    DeclareFloatVector(*misc);
    DeclareIntVector(*misc);
    DeclareFloatRect(*misc);
    DeclareIntRect(*misc);
    DeclareShortRect(*misc);
    DeclareVectorFunctions(*misc);
    DeclarePoly4(*misc);
    DeclarePoly4Functions(*misc);
    DeclareFloatMatrix(*misc);
    DeclareMatrixFunctions(*misc);
    DeclareLocation(*misc);
    DeclareFileWatcher(*misc);
    DeclareStringTable(*misc);
    DeclareStringTableInstance(*misc);
    DeclareLocalString(*misc);
    DeclareRefCountedObj(*misc);
    DeclareXmlWriter(*misc);
    DeclareXmlElement(*misc);
    DeclareMessageBoxFunctions(*misc);
    DeclareLineFunctions(*misc);
    DeclareBoolFloatPair(*misc);
    DeclareAngleFunction(*misc);
    // Only kx is registered with lua, so misc reaches scripts through this link, made once misc
    // has been filled.
    kx->AddNamespace(misc);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
