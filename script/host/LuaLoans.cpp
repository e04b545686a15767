#include "script/host/LuaLoans.h"

namespace kx::lua {

LuaLoans g_luaLoans;

} // namespace kx::lua
