#pragma once
// The game's window effects in the toolkit's effect factory: "show_window_effect", "hide_window_effect",
// "drop_window_effect" and "go_up_window_effect". They are registered while the program starts; the
// application also asks for them explicitly, so that a link that drops unreferenced objects keeps them.

#include "gui/Effect.h"

#include <string>

namespace game {

kx::gui::CEffect* CreateShowWindowEffect();
kx::gui::CEffect* CreateHideWindowEffect();
kx::gui::CEffect* CreateDropWindowEffect();
kx::gui::CEffect* CreateGoUpWindowEffect();

void RegisterShowWindowEffect(const std::u16string& name);
void RegisterHideWindowEffect(const std::u16string& name);
void RegisterDropWindowEffect(const std::u16string& name);
void RegisterGoUpWindowEffect(const std::u16string& name);

// The four under their names; names already taken keep their first creator.
void RegisterGameEffects();

} // namespace game
