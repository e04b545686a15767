#pragma once
// The utilities area of the framework binder: std first, then the fixed-capacity strings under "kx" and
// the value classes under "kx.misc".

namespace kx::lua {

class CLua;

void BindMisc(CLua& lua);

} // namespace kx::lua
