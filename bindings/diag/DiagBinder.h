#pragma once
// kx.diag: the log and the message boxes as scripts reach them.

#include "bindings/Declarer.h"

#include "core/diag/Logger.h"

namespace kx::bindings {
// The diagnostics area of the framework binder.
void BindDiag(lua::CLua& lua);
} // namespace kx::bindings
