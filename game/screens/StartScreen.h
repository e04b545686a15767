#pragma once
// The game's first screen until scripts build their own windows: "settings"/"start_screen" in the game's
// settings names a window of the "GUI" group, which is built through the widget factory with the
// "GUITemplates" group, fitted to its content, sized to the design resolution and made the current window,
// fading in on the given timer group. "settings"/"start_menu" may name a second window, opened over it as its
// child window with its Lua handler table, and "settings"/"start_options" a third, opened over the menu as its
// child window.

#include "core/misc/Vector.h"

namespace kx::core {
class CGroupTimer;
class CSettingsGroup;
} // namespace kx::core

namespace game {

// False when no start screen is named or the named window is not declared (logged).
bool ShowStartScreen(const kx::core::CSettingsGroup& settings, const kx::misc::Vector<int>& designSize,
                     kx::core::CGroupTimer* timer);

} // namespace game
