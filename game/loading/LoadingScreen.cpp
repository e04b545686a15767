#include "game/loading/LoadingScreen.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"
#include "game/widgets/Branch.h"
#include "gui/WidgetManager.h"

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
    KX_LOG("app", kx::diag::LogInfo, "loading window: %zu logos%s", window->GetBranch()->GetLogoCount(),
           replayMode ? ", replay" : "");
    return window;
}

} // namespace game
