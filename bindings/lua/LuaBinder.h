#pragma once
// kx.lua: further Lua hosts made and driven by scripts, and the framework binder itself.

namespace kxbind::i {
class NamespaceDeclaration;
}

namespace kx::lua {
class CLua;
// The Lua-host area of the framework binder.
void BindLua(CLua& lua);
} // namespace kx::lua

namespace kx::bindings {
void DeclareLuaHost(kxbind::i::NamespaceDeclaration& scope);
} // namespace kx::bindings
