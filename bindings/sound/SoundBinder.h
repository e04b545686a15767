#pragma once
// The sound area of the framework binder. Its namespace is empty, so no table kx.sound comes into being:
// scripts reach sound through kx.core's audio manager.

#include "bindings/Declarer.h"

namespace kx::bindings {
void BindSound(lua::CLua& lua);
} // namespace kx::bindings
