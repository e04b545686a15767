#include "game/loading/LoadingScreen.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"
#include "game/widgets/Branch.h"
#include "gui/WidgetManager.h"

#include <cstdlib>
#include <string_view>

namespace game {

boost::intrusive_ptr<game::CLoadWindow> ShowLoadingScreen(const kx::core::CSettingsGroup& settings,
                                                          const kx::misc::Vector<int>& designSize, bool replayMode,
                                                          std::function<void()> finished)
{
    const kx::core::CSettingsGroup* group = settings.GetChildByAttributeRef("window", "id", "loading", true);
    if (!group)
        return nullptr;
    boost::intrusive_ptr<game::CLoadWindow> window(
        new game::CLoadWindow(replayMode, game::CLoadWindow::Host::ForApplication(std::move(finished))));
    window->Load(*group, settings.GetChild("GUITemplates"));
    window->SetSize(float(designSize.X), float(designSize.Y));
    kx::gui::CWidgetManager::Instance().SetMainWindow(window);
    // The test switch of the logos' screen: each held until a press.
    const char* hold = std::getenv("KX_HOLD_LOGOS");
    const bool held = hold && std::string_view(hold) == "1";
    window->GetBranch()->HoldEachLogo(held);
    KX_LOG("app", kx::diag::LogInfo, "loading window: %zu logos%s%s", window->GetBranch()->GetLogoCount(),
           held ? ", each held until a press" : "", replayMode ? ", replay" : "");
    return window;
}

} // namespace game
