#pragma once
// The script API of every area, plugged into the framework binder. The game and the test harness call
// this once before their first BindKX, so both publish the same tables.

#include "bindings/Declarer.h"

namespace kx::bindings {

void InstallAreaBinders();

// The game's own tables on top of the framework's: game, then qe. The game runs it at the end of every BindKX (so
// "init.lua" and "main.lua" already find both); the test harness does the same.
void BindGameTables(lua::CLua& lua);

} // namespace kx::bindings
