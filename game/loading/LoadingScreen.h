#pragma once
// The game's loading screen: the window "loading" of the settings (searched through the whole tree), built
// with the "GUITemplates" group, sized to the design resolution and made the main window. It shows the logos,
// runs the application's loading and calls back once when the scripts may take over.

#include "core/misc/Vector.h"
#include "game/loading/LoadWindow.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>

namespace kx::core {
class CSettingsGroup;
}

namespace game {

// Null when the game declares no loading window.
boost::intrusive_ptr<game::CLoadWindow> ShowLoadingScreen(const kx::core::CSettingsGroup& settings,
                                                          const kx::misc::Vector<int>& designSize, bool replayMode,
                                                          std::function<void()> finished);

} // namespace game
