#pragma once
// The script API reaches the game layer's classes, so it sits above it: the executable plugs it into the
// framework binder before the game application binds its first state.

namespace kx::app {

// Every area's tables, the quest tables for level starts, and, after the areas, the game layer's table "game"
// and the running application's own hook. Call it before the application's Init.
void InstallGameBindings();

} // namespace kx::app
