#pragma once
// The game layer's script declarations: the table "game" (and "game.misc"). The main state gets the shared part,
// the options, the record table and the global "__QEBindGame", through which a script gives another state the
// shared part with the background sounds and the functions a level needs.

#include "bindings/Declarer.h"

namespace kx::bindings {

// Once, on the main state, after the framework's areas.
void BindGame(lua::CLua& lua);
// What "__QEBindGame" declares on the state of the given host.
void QEBindGame(lua::CLua& lua);

} // namespace kx::bindings
