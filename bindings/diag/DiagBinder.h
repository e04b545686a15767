#pragma once
// kx.diag: the log and the message boxes as scripts reach them.

#include "core/diag/Logger.h"

namespace kx::lua {
class CLua;
// The diagnostics area of the framework binder.
void BindDiag(CLua& lua);
} // namespace kx::lua
