/*
 * Builds the script table kx.core for one interpreter. BindCore opens a declaration, creates the
 * platform and application constants, lets each class declarer add its class to the core
 * namespace, and then places that namespace inside kx and registers it. Nothing is kept here
 * between calls, so each interpreter needs a call of its own.
 */
#include "bindings/core/CoreBinder.h"

#include "core/Application.h"
#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

namespace {

constexpr kxbind::i::IntConstant kPlatforms[] = {
    {"KX_Unknown", KX_Unknown},
    {"KX_Windows", KX_Windows},
    {"KX_MacOSX", KX_MacOSX},
    {"KX_iPhone", KX_iPhone},
};

} // namespace

void BindCore(lua::CLua& lua)
{
    using kxbind::i::AddConstants;
    using kxbind::i::DeclareConstant;
    using kxbind::i::GenericConstant;
    using kxbind::i::NumberConstant;
    // Every declaration below is made between this call and EndDeclaration, including the two
    // constants created before the namespace they are added to.
    lua.BeginDeclaration();
    // Both globals are taken now: an application made later is not seen by this interpreter.
    GenericConstant* platform = kxbind::CHost::Make<NumberConstant<KX_Platform>>("g_KXPlatform", KX_Windows);
    GenericConstant* application = DeclareConstant("g_Application", core::CApplication::Instance());

    NamespaceDeclaration* core = kxbind::CHost::CreateNamespaceDeclaration("core");
    AddConstants(*core, kPlatforms);
    DeclareApplication(*core);
    DeclareTextureManager(*core);
    DeclareFontManager(*core);
    DeclareAudioManager(*core);
    DeclareSettingsGroup(*core);
    DeclareSettingsGroupPtr(*core);
    DeclareSettings(*core);
    DeclareTimer(*core);
    DeclareGroupTimer(*core);
    DeclareTimerWrapper(*core);
    DeclareGroupTimerWrapper(*core);
    DeclareTimeManager(*core);
    core->AddConstant(application).AddConstant(platform);

    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(core);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
