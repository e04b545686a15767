// kx.core.CApplication, and the link from the framework binder to the application's own binding hook (the
// framework application sits below the script host, so the link is made here, above both).
// The managers are the process-wide ones the application drives; the main window is the widget manager's.

#include "bindings/core/CoreBinder.h"
#include "core/Application.h"
#include "core/time/TimeManager.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureManager.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetManager.h"
#include "script/bind/Bind.h"
#include "script/lua/FrameworkBinder.h"
#include "sound/AudioManager.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::IntConstant;

namespace {

using kx::core::CApplication;
using WindowPtr = boost::intrusive_ptr<kx::gui::CBaseWindow>;

// Published as constants of the class. The values come from the C++ enumerators, so script and
// engine cannot drift apart when one is renumbered.
constexpr IntConstant kDebugLevels[] = {
    {"DebugNone", CApplication::DebugNone},
    {"DebugCheats", CApplication::DebugCheats},
    {"DebugLight", CApplication::DebugLight},
    {"DebugHeavy", CApplication::DebugHeavy},
};

// The deepest child window below the main window: the one that has the input.
WindowPtr GetTopWindow(CApplication&)
{
    // Follows the chain of child windows to its end: with a dialog open on the main window and a
    // message box on the dialog, the message box is returned. Without a main window the result is
    // a null pointer. The application parameter is unused, but the binding passes the object as
    // the first argument.
    WindowPtr window = kx::gui::CWidgetManager::Instance().GetMainWindow();
    while (window && window->GetChildWindow())
        window = window->GetChildWindow();
    return window;
}

// Lets the rows for a const application call getters that exist only as non-const members. Those
// rows return const references or pointers, so scripts holding a const application do not gain
// write access through them.
CApplication& Mutable(const CApplication& app) { return const_cast<CApplication&>(app); }

} // namespace

void DeclareApplication(NamespaceDeclaration& scope)
{
    using kx::core::CResourceDeclarations;
    using kx::core::CSettings;
    using kx::graphics::CRenderer;
    using kx::gui::CWidgetManager;
    // Method takes a member function, while Function takes a free function whose first parameter
    // is the object. The plus sign before a lambda turns it into a plain function pointer. Names
    // listed twice are overloads, mostly one for a const application and one for a mutable one,
    // with the constness of the result following that of the object. The manager getters ignore
    // the application they are called on and return the process-wide instance.
    ClassDeclaration<CApplication> cls("CApplication");
    cls.Constants(kDebugLevels)
        .Method("Load", &CApplication::Load)
        .Function(
            "SetMainWindow", +[](CApplication&, WindowPtr w) { CWidgetManager::Instance().SetMainWindow(w); })
        .Function(
            "GetMainWindow", +[](CApplication&) { return CWidgetManager::Instance().GetMainWindow(); })
        .Function("GetTopWindow", &GetTopWindow)
        .Method("ChangeScreenMode", &CApplication::ChangeScreenMode)
        .Function(
            "GetAppDataFolder", +[](const CApplication& a) { return a.GetAppDataFolder().u16string(); })
        .Method("Shutdown", &CApplication::Shutdown)
        .Method("Stop", &CApplication::Stop)
        .Function(
            "GetSettings", +[](const CApplication& a) -> const CSettings& { return Mutable(a).GetSettings(); })
        .Method("GetSettings", &CApplication::GetSettings)
        .Function(
            "GetResourceDeclarations",
            +[](const CApplication& a) -> const CResourceDeclarations& { return Mutable(a).GetResourceDeclarations(); })
        .Method("GetResourceDeclarations", &CApplication::GetResourceDeclarations)
        .Function(
            "GetTimeManager",
            +[](CApplication&) -> kx::core::CTimeManager& { return kx::core::CTimeManager::Instance(); })
        .Function(
            "GetRenderer",
            +[](const CApplication& a) -> const CRenderer* { return Mutable(a).GetRenderer().GetGraphicsRenderer(); })
        .Function(
            "GetRenderer", +[](CApplication& a) { return a.GetRenderer().GetGraphicsRenderer(); })
        .Function(
            "GetTextureManager",
            +[](CApplication&) -> kx::core::CTextureManager& { return kx::core::CTextureManager::Instance(); })
        .Function(
            "GetFontManager",
            +[](CApplication&) -> kx::core::CFontManager& { return kx::core::CFontManager::Instance(); })
        .Function(
            "GetAudioManager",
            +[](CApplication&) -> kx::core::CAudioManager& { return kx::core::CAudioManager::Instance(); })
        .Function(
            "GetWidgetManager",
            +[](const CApplication&) -> const CWidgetManager& { return CWidgetManager::Instance(); })
        .Function(
            "GetWidgetManager", +[](CApplication&) -> CWidgetManager& { return CWidgetManager::Instance(); })
        .Method("GetDebugLevel", &CApplication::GetDebugLevel)
        .Method("SetDebugLevel", &CApplication::SetDebugLevel)
        .Method("LimitFPS", &CApplication::LimitFPS);
    scope.AddClass(cls);
    // What GetResourceDeclarations hands out: a handle that scripts pass on, with nothing of its own to call.
    ClassDeclaration<CResourceDeclarations> declarations("CResourceDeclarations");
    scope.AddClass(declarations);
}

} // namespace kx::bindings

namespace kx::bindings {

void ConnectApplicationBinder()
{
    // The lambda captures nothing and asks for the application each time it runs. The connection
    // can therefore be made before the application exists, and a binder run without one does
    // nothing here.
    lua::SetApplicationBinder([](lua::CLua& lua) {
        if (core::CApplication* application = core::CApplication::Instance())
            application->OnBindLua(lua);
    });
}

} // namespace kx::bindings
