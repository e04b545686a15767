#pragma once
// The framework application sits below the script host, so the link from the framework binder to the
// application's own binding hook is made here, above both.

namespace kx::app {

// From now on every run of the framework binder ends with the application singleton's OnBindLua (nothing
// when no application exists at that moment).
void ConnectApplicationBinder();

} // namespace kx::app
