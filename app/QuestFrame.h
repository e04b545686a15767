#pragma once
// The quest engine's share of the game's frame: the script threads, then the scene effects, once per update; the
// game cursor over everything else once per render.

namespace kx::graphics {
class CRenderer;
}
namespace kx::lua {
class CLua;
}

namespace kx::app {

// A game whose scripts define "ManageThreads" has their threads resumed from the first frame on; a level start
// may hand the manager another state later.
void StartQuestFrame(lua::CLua* lua);
void UpdateQuestFrame();
void DrawQuestFrame(graphics::CRenderer& renderer);
// Before the Lua state and the audio manager go: no state left to call, no effect or carried object left holding
// scene objects.
void StopQuestFrame();

} // namespace kx::app
