/*
 * Builds the loading window from the "window" settings entry whose id is "loading", sizes it to
 * the design resolution and makes it the main window. Without that entry it returns null, and the
 * application goes straight to the start screen.
 */
#include "app/LoadingScreen.h"

#include "core/Logger.h"
#include "core/SettingsGroup.h"
#include "game/widgets/Branch.h"
#include "gui/WidgetManager.h"

namespace kx::app {

boost::intrusive_ptr<game::CLoadWindow> ShowLoadingScreen(const core::CSettingsGroup& settings,
                                                          const misc::Vector<int>& designSize, bool replayMode,
                                                          std::function<void()> finished)
{
    const core::CSettingsGroup* group = settings.GetChildByAttributeRef("window", "id", "loading", true);
    if (!group)
        return nullptr;
    // The game application's callback merely sets a flag; its OnUpdate does the hand-over and
    // releases the window.
    boost::intrusive_ptr<game::CLoadWindow> window(
        new game::CLoadWindow(replayMode, game::CLoadWindow::Host::ForApplication(std::move(finished))));
    window->Load(*group, settings.GetChild("GUITemplates"));
    window->SetSize(float(designSize.X), float(designSize.Y));
    gui::CWidgetManager::Instance().SetMainWindow(window);
    KX_LOG("app", diag::LogInfo, "loading window: %zu logos%s", window->GetBranch()->GetLogoCount(),
           replayMode ? ", replay" : "");
    return window;
}

} // namespace kx::app
