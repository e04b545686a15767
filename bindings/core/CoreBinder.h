#pragma once
// The framework core area of the framework binder: the table "kx.core" with the platform constants, the
// application, its managers, the settings tree, the time manager and its timers, and two globals.

#include "bindings/Declarer.h"

namespace kx::bindings {

// The platforms scripts can tell apart; this build always reports KX_Windows, the one scripts branch on.
enum KX_Platform { KX_Unknown = 0, KX_Windows = 1, KX_MacOSX = 2, KX_iPhone = 3 };

void BindCore(lua::CLua& lua);

// From now on every run of the framework binder ends with the application singleton's OnBindLua (nothing
// when no application exists at that moment).
void ConnectApplicationBinder();

} // namespace kx::bindings
