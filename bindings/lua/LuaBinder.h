#pragma once
// kx.lua: further Lua hosts made and driven by scripts, and the framework binder itself.

#include "bindings/Declarer.h"

namespace kx::bindings {
// The Lua-host area of the framework binder.
void BindLua(lua::CLua& lua);
void DeclareLuaHost(NamespaceDeclaration& scope);
} // namespace kx::bindings
