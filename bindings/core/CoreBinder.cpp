#include "bindings/core/CoreBinder.h"

#include "bindings/core/CoreDeclarers.h"
#include "core/Application.h"
#include "script/Bind.h"
#include "script/Lua.h"

namespace kx::lua {

namespace {

constexpr kxbind::i::IntConstant kPlatforms[] = {
    {"KX_Unknown", KX_Unknown},
    {"KX_Windows", KX_Windows},
    {"KX_MacOSX", KX_MacOSX},
    {"KX_iPhone", KX_iPhone},
};

} // namespace

void BindCore(CLua& lua)
{
    using namespace kxbind::i;
    lua.BeginDeclaration();
    // Both globals are taken now: an application made later is not seen by this interpreter.
    GenericConstant* platform = kxbind::CHost::Make<CCt<KX_Platform>>("g_KXPlatform", KX_Windows);
    GenericConstant* application = DeclareConstant("g_Application", core::CApplication::Instance());

    NamespaceDeclaration* core = kxbind::CHost::CreateNamespaceDeclaration("core");
    AddConstants(*core, kPlatforms);
    core->AddClass(DeclareApplication("CApplication"))
        .AddClass(DeclareTextureManager("CTextureManager"))
        .AddClass(DeclareFontManager("CFontManager"))
        .AddClass(DeclareAudioManager("CAudioManager"))
        .AddClass(DeclareSettingsGroup("CSettingsGroup"))
        .AddClass(DeclareSettingsGroupPtr("SettingsGroupPtrT"))
        .AddClass(DeclareSettings("CSettings"))
        .AddClass(DeclareTimer("CTimer"))
        .AddClass(DeclareGroupTimer("CGroupTimer"))
        .AddClass(DeclareTimerWrapper("CTimerWrapper"))
        .AddClass(DeclareGroupTimerWrapper("CGroupTimerWrapper"))
        .AddClass(DeclareTimeManager("CTimeManager"))
        .AddConstant(application)
        .AddConstant(platform);

    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(core);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::lua
