#pragma once
// The script interfaces of the areas linked into this game, plugged into the framework binder.

namespace kx::app {

void ConnectAreaBinders();

} // namespace kx::app
