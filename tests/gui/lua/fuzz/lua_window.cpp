// Arbitrary bytes as a window with a Lua handler table: the first element is loaded as a window (templates from
// the same document) whose widgets may be buttons, scroll bars, progress bars, image boxes, toolbars and Lua
// widgets; it then takes a round of clicks, drags, wheel turns, keys and updates without fault.

#include "bindings/Bindings.h"
#include "core/diag/MessageBox.h"
#include "core/settings/Settings.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/Window.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"

#include <cstdint>

namespace {

kx::lua::CLua& Host()
{
    static kx::lua::CLua* lua = [] {
        auto* host = new kx::lua::CLua("fz", false);
        kx::bindings::InstallAreaBinders();
        kx::lua::BindKX(*host);
        host->Run("T = {} "
                  "function T.OnMouseDown(w, p, b, k, pass) return p.X % 2 == 0 end "
                  "function T.OnMouseWheel(w, p, s) return w.SuperOnMouseWheel(p, s, 0, false) end "
                  "function T.OnChildAction(w, a, c) T.last = a end "
                  "function T.DoUpdate(w) end "
                  "W = {} function W.__CreateInstance() return 'T' end");
        return host;
    }();
    return *lua;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kx::diag::Supress(true);
    kx::gui::RegisterStandardWidgets();
    kx::gui::CWidgetSounds::SetPlayer([](const kx::gui::CWidgetSounds::Name&) {});
    Host();
    kx::core::CSettings settings;
    if (!settings.LoadXmlBuffer(reinterpret_cast<const char*>(data), size) || settings.GetChildren().empty())
        return 0;
    const kx::core::CSettingsGroup& root = *settings.GetChildren().front();
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->Load(root, root.GetChild("GUITemplates"));
    window->UpdateLayout();
    window->OnWindowOpened();
    using V = kx::gui::CBaseWidget::IntVector;
    const V points[] = {{5, 5}, {40, 12}, {-3, 200}, {120, 60}, {1000, 1000}};
    for (const V& p : points) {
        for (bool pass : {false, true}) {
            window->OnMouseMove(p, 0, pass);
            window->OnMouseDown(p, kx::gui::CBaseWidget::LeftButton, 0, pass);
            window->OnMouseMove({p.X + 7, p.Y + 9}, 0, pass);
            window->OnMouseWheel(p, 3, 0, pass);
            window->OnMouseUp(p, kx::gui::CBaseWidget::LeftButton, 0, pass);
            window->OnDoubleClick(p, 0, pass);
        }
        window->OnKeyDown(10001, 0, 0, false);
        window->OnChar(65, 0, 0, false);
        window->Update();
    }
    window->ShowToolTip({10, 10}, u"tip");
    window->Update();
    window->OnWindowClosing();
    kx::gui::CWidgetSounds::SetPlayer({});
    return 0;
}
