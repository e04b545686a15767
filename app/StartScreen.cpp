#include "app/StartScreen.h"

#include "core/Logger.h"
#include "core/SettingsGroup.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetManager.h"
#include "gui/effects/ColorChangeEffect.h"

namespace kx::app {

namespace {

constexpr float FadeInMilliseconds = 600;

} // namespace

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
    window->SetSize(float(designSize.X), float(designSize.Y));
    window->SetColor(graphics::Color(0, 255, 255, 255));
    window->AddEffect(new gui::CColorChangeEffect(graphics::Color(255, 255, 255, 255), FadeInMilliseconds, 0, timer));
    gui::CWidgetManager::Instance().SetMainWindow(window);
    KX_LOG("app", diag::LogInfo, "start screen \"%s\": %zu widgets", id.c_str(), window->GetWidgets().size());
    return true;
}

} // namespace kx::app
