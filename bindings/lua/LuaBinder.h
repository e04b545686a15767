#pragma once
// kx.lua: further Lua hosts made and driven by scripts, and the framework binder itself.

namespace kxbind::i {
class GenericClass;
}

namespace kx::lua {
class CLua;
// The Lua-host area of the framework binder.
void BindLua(CLua& lua);
} // namespace kx::lua

namespace kx::bindings {
kxbind::i::GenericClass* DeclareLuaHost();
} // namespace kx::bindings
