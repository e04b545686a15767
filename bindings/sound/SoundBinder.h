#pragma once
// The sound area of the framework binder. Its namespace is empty, so no table kx.sound comes into being:
// scripts reach sound through kx.core's audio manager.

namespace kx::lua {
class CLua;
void BindSound(CLua& lua);
} // namespace kx::lua
