#pragma once
// The game layer's script declarations: the table "game" with the music track manager and the background
// sounds, each reached through "game.g_<Name>.Instance()".

namespace kx::lua {
class CLua;
}

namespace kx::bindings {

void BindGame(lua::CLua& lua);

} // namespace kx::bindings
