#include "game/screens/StartScreen.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/ClosestName.h"
#include "game/quest/QuestFrame.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetManager.h"
#include "gui/Window.h"
#include "gui/effects/ColorChangeEffect.h"
#include "quest/scripts/LevelScripts.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace game {

namespace {

constexpr float FadeInMilliseconds = 600;

// A level's window as a screen of the start: its scene, strip and handlers exist only while a level plays in it,
// and it shows empty. Said once, with the window's line; the game goes on with it.
void ReportLevelWindow(const kx::core::CSettingsGroup& window, const char* key, const std::string& id)
{
    if (id != LevelWindowId && window.GetValue("lua") != qe::LevelLuaName)
        return;
    const int line = kx::core::CSettings::LineOf(window);
    KX_LOG("app", kx::diag::LogError,
           "game.xml: %s \"%s\" is the window a level opens in (properties/gui.xml%s%s): its scene and handlers "
           "exist only while a level plays, so it shows empty",
           key, id.c_str(), line > 0 ? ", line " : "", line > 0 ? std::to_string(line).c_str() : "");
}

// The window that settings key names, built with its Lua handler table (null when the key is empty or names no
// window of the GUI group, logged).
boost::intrusive_ptr<kx::gui::CWindow> LoadNamedWindow(const kx::core::CSettingsGroup& settings, const char* key)
{
    const std::string& id = settings.GetChild("settings", true).GetValue(key);
    if (id.empty())
        return nullptr;
    const kx::core::CSettingsGroup& gui = settings.GetChild("GUI");
    const kx::core::CSettingsGroup& group = gui.GetChildByAttribute("window", "id", id);
    if (&group == &kx::core::CSettingsGroup::Empty()) {
        // The player would face the start screen alone, with nothing to press: the box says why.
        std::vector<std::string_view> ids;
        for (const auto& child : gui.GetChildren())
            if (child->GetId().view() == "window")
                ids.emplace_back(child->GetValue("id"));
        const std::string_view closest = kx::misc::ClosestName(id, ids);
        const std::string text = "game.xml: " + std::string(key) + " \"" + id +
                                 "\" is not a window of properties/gui.xml" +
                                 (closest.empty() ? "" : " (closest id: \"" + std::string(closest) + "\")") +
                                 ": the start screen shows without it";
        KX_LOG("app", kx::diag::LogError, "%s", text.c_str());
        kx::diag::ShowA("Error", text.c_str());
        return nullptr;
    }
    ReportLevelWindow(group, key, id);
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->Load(group, settings.GetChild("GUITemplates"));
    window->UpdateLayout();
    const kx::misc::Vector<float> size = window->GetSize();
    KX_LOG("app", kx::diag::LogInfo, "%s \"%s\": %gx%g, handlers \"%s\"", key, id.c_str(), size.X, size.Y,
           window->GetOverloadTable().c_str());
    return window;
}

// The window "start_menu" names, opened as the start screen's child window in the middle of the screen: it
// takes the input while it is open, and its events go to its Lua handler table. The window "start_options"
// names opens over the menu, beside it on the right, and takes the input until it closes itself.
void OpenStartMenu(const kx::core::CSettingsGroup& settings, kx::gui::CBaseWindow& screen,
                   const kx::misc::Vector<int>& designSize)
{
    const boost::intrusive_ptr<kx::gui::CWindow> menu = LoadNamedWindow(settings, "start_menu");
    if (!menu)
        return;
    const kx::misc::Vector<float> size = menu->GetSize();
    menu->SetOffset(std::floor((float(designSize.X) - size.X) / 2), std::floor((float(designSize.Y) - size.Y) / 2));
    screen.AddChildWindow(menu);
    if (const boost::intrusive_ptr<kx::gui::CWindow> options = LoadNamedWindow(settings, "start_options")) {
        // A child window draws in its parent's coordinates: its right edge stays on the screen, and the left side
        // of the screen (the sparks clip) stays in view.
        const kx::misc::Vector<float> own = options->GetSize();
        const float x = std::min(float(designSize.X) - 8.0f - own.X - menu->GetOffset().X, size.X + 16);
        options->SetOffset(std::floor(x), std::floor((size.Y - own.Y) / 2));
        menu->AddChildWindow(options);
    }
}

} // namespace

bool ShowStartScreen(const kx::core::CSettingsGroup& settings, const kx::misc::Vector<int>& designSize,
                     kx::core::CGroupTimer* timer)
{
    const std::string& id = settings.GetChild("settings", true).GetValue("start_screen");
    if (id.empty())
        return false;
    const kx::core::CSettingsGroup& group = settings.GetChild("GUI").GetChildByAttribute("window", "id", id);
    if (&group == &kx::core::CSettingsGroup::Empty()) {
        KX_LOG("app", kx::diag::LogError, "start screen \"%s\" is not a window of the GUI group", id.c_str());
        return false;
    }
    ReportLevelWindow(group, "start_screen", id);
    boost::intrusive_ptr<kx::gui::CBaseWindow> window(new kx::gui::CBaseWindow(id.c_str()));
    window->Load(group, settings.GetChild("GUITemplates"));
    kx::core::ReportUnknownAttributes(group);
    window->UpdateLayout();
    window->SetSize(float(designSize.X), float(designSize.Y));
    window->SetColor(kx::graphics::Color(0, 255, 255, 255));
    window->AddEffect(
        new kx::gui::CColorChangeEffect(kx::graphics::Color(255, 255, 255, 255), FadeInMilliseconds, 0, timer));
    kx::gui::CWidgetManager::Instance().SetMainWindow(window);
    OpenStartMenu(settings, *window, designSize);
    KX_LOG("app", kx::diag::LogInfo, "start screen \"%s\": %zu widgets", id.c_str(), window->GetWidgets().size());
    return true;
}

} // namespace game
