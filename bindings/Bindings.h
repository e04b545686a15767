#pragma once
// The script API of every area, plugged into the framework binder. The game and the test harness call
// this once before their first BindKX, so both publish the same tables.

namespace kx::bindings {

void InstallAreaBinders();

} // namespace kx::bindings
