#pragma once
// The quest engine's share of the game: its widget types and quest image at start-up, the level a script asks
// for (opened at the next frame in its own window and its own "qe_level" state), the script threads and scene
// effects once per update, and the game cursor over everything else once per render.

#include "core/misc/Vector.h"

namespace kx::core {
class CSettings;
}
namespace kx::graphics {
class CRenderer;
}
namespace kx::lua {
class CLua;
}

namespace game {

// The window of the GUI group every level opens in.
inline constexpr const char* LevelWindowId = "quest_window";

// Before the first screen is built: the quest widgets in the factory, and "qe.PlayLevel" of the game's state (its
// qe table is there from the start-up) answered with the window "quest_window" of the GUI group at the design size.
void InitQuestFrame(const kx::core::CSettings& settings, const kx::misc::Vector<int>& designSize, kx::lua::CLua* lua);
// A game whose scripts define "ManageThreads" has their threads resumed from the first frame on; a level start
// hands the manager the level's state.
void StartQuestFrame(kx::lua::CLua* lua);
void UpdateQuestFrame();
void DrawQuestFrame(kx::graphics::CRenderer& renderer);
// The level's "quest.OnClose", once, while the level's windows, strip and box still exist: before the
// application releases its windows.
void CloseQuestFrame();
// Before the Lua state and the audio manager go: no state left to call, no effect or carried object left holding
// scene objects, the level and its state released.
void StopQuestFrame();

} // namespace game
