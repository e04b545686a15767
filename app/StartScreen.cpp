/*
 * Builds the opening screen from window declarations in the settings, makes it the widget
 * manager's main window and fades it in. An optional menu is then opened on top as its child. Both
 * windows are found by an id in the "settings" group and looked up among the windows of "GUI".
 */
#include "app/StartScreen.h"

#include "core/Logger.h"
#include "core/SettingsGroup.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetManager.h"
#include "gui/Window.h"
#include "gui/effects/ColorChangeEffect.h"

#include <cmath>

namespace kx::app {

namespace {

constexpr float FadeInMilliseconds = 600;

// The window "start_menu" names, opened as the start screen's child window in the middle of the screen: it
// takes the input while it is open, and its events go to its Lua handler table.
void OpenStartMenu(const core::CSettingsGroup& settings, gui::CBaseWindow& screen, const misc::Vector<int>& designSize)
{
    const std::string& id = settings.GetChild("settings", true).GetValue("start_menu");
    if (id.empty())
        return;
    const core::CSettingsGroup& group = settings.GetChild("GUI").GetChildByAttribute("window", "id", id);
    // The address is compared, not the content: a failed lookup yields the one shared empty group.
    if (&group == &core::CSettingsGroup::Empty()) {
        KX_LOG("app", diag::LogError, "start menu \"%s\" is not a window of the GUI group", id.c_str());
        return;
    }
    boost::intrusive_ptr<gui::CWindow> menu(new gui::CWindow());
    menu->Load(group, settings.GetChild("GUITemplates"));
    menu->UpdateLayout();
    const misc::Vector<float> size = menu->GetSize();
    // Rounded down to whole pixels: a 301 wide menu on a 1024 wide design gets 361, not 361.5.
    menu->SetOffset(std::floor((float(designSize.X) - size.X) / 2), std::floor((float(designSize.Y) - size.Y) / 2));
    screen.AddChildWindow(menu);
    KX_LOG("app", diag::LogInfo, "start menu \"%s\": %gx%g, handlers \"%s\"", id.c_str(), size.X, size.Y,
           menu->GetOverloadTable().c_str());
}

} // namespace

// False means the main window was left as it was, either because no id is set, which is not
// logged, or because the id matches no window, which is. A menu that cannot be opened does not
// change the result.
bool ShowStartScreen(const core::CSettingsGroup& settings, const misc::Vector<int>& designSize,
                     core::CGroupTimer* timer)
{
    const std::string& id = settings.GetChild("settings", true).GetValue("start_screen");
    if (id.empty())
        return false;
    const core::CSettingsGroup& group = settings.GetChild("GUI").GetChildByAttribute("window", "id", id);
    if (&group == &core::CSettingsGroup::Empty()) {
        KX_LOG("app", diag::LogError, "start screen \"%s\" is not a window of the GUI group", id.c_str());
        return false;
    }
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow(id.c_str()));
    window->Load(group, settings.GetChild("GUITemplates"));
    window->UpdateLayout();
    // Set after loading and layout, so the design size replaces the declared one.
    window->SetSize(float(designSize.X), float(designSize.Y));
    // Alpha comes first: the window starts as fully transparent white, and the effect brings it to
    // opaque white.
    window->SetColor(graphics::Color(0, 255, 255, 255));
    window->AddEffect(new gui::CColorChangeEffect(graphics::Color(255, 255, 255, 255), FadeInMilliseconds, 0, timer));
    gui::CWidgetManager::Instance().SetMainWindow(window);
    OpenStartMenu(settings, *window, designSize);
    KX_LOG("app", diag::LogInfo, "start screen \"%s\": %zu widgets", id.c_str(), window->GetWidgets().size());
    return true;
}

} // namespace kx::app
