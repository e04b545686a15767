#pragma once
// The utilities area of the framework binder: std first, then the fixed-capacity strings under "kx" and
// the value classes under "kx.misc".

#include "bindings/Declarer.h"

namespace kx::bindings {

void BindMisc(lua::CLua& lua);

} // namespace kx::bindings
