/*
 * Builds the loading window from its settings group, connects it to the application through the
 * default host callbacks and installs it as the main window. The caller receives a reference to
 * the same window.
 */
#include "game/loading/LoadingScreen.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"
#include "core/time/TimeManager.h"
#include "game/widgets/Branch.h"
#include "gui/WidgetManager.h"

namespace game {

boost::intrusive_ptr<game::CLoadWindow> ShowLoadingScreen(const kx::core::CSettingsGroup& settings,
                                                          const kx::misc::Vector<int>& designSize, bool replayMode,
                                                          std::function<void()> finished)
{
    const kx::core::CSettingsGroup* group = settings.GetChildByAttributeRef("window", "id", "loading", true);
    // On this path finished is dropped without being called, so a caller that gets null has to
    // carry on by itself.
    if (!group)
        return nullptr;
    boost::intrusive_ptr<game::CLoadWindow> window(
        new game::CLoadWindow(replayMode, game::CLoadWindow::Host::ForApplication(std::move(finished))));
    // Loaded before it is sized, so the design size has the last word over whatever Load sets.
    window->Load(*group, settings.GetChild("GUITemplates"));
    window->SetSize(float(designSize.X), float(designSize.Y));
    kx::gui::CWidgetManager::Instance().SetMainWindow(window);
    // With the game's time of the frame, the clock the logos then run on (game/widgets/Branch.cpp).
    KX_LOG("app", kx::diag::LogInfo, "loading window: %zu logos%s (game time %d ms)",
           window->GetBranch()->GetLogoCount(), replayMode ? ", replay" : "", int(kx::core::GetCurrentFrameTime()));
    return window;
}

} // namespace game
