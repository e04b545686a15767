#pragma once
// The script declarations of the framework's core area, published as the table "kx.core".

namespace kx::lua {
class CLua;
}

namespace kx::bindings {

void BindCore(lua::CLua& lua);
// Makes BindCore the core area's entry of the framework binder.
void RegisterCoreBinder();

} // namespace kx::bindings
