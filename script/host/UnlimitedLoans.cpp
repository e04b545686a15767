/*
 * Raises the no-limit flag for a scope; a nested one restores true, not false.
 */
#include "script/host/UnlimitedLoans.h"

#include "script/host/LuaLoans.h"

namespace kx::lua {

CUnlimitedLoans::CUnlimitedLoans() : m_before(g_luaLoans.unlimited) { g_luaLoans.unlimited = true; }

CUnlimitedLoans::~CUnlimitedLoans() { g_luaLoans.unlimited = m_before; }

} // namespace kx::lua
