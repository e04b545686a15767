/*
 * Zeroes the count of live frames for a scope, then puts the saved count back.
 */
#include "script/host/JumpsAllowed.h"

#include "script/host/LuaLoans.h"

namespace kx::lua {

CJumpsAllowed::CJumpsAllowed() : m_frames(g_luaLoans.frames) { g_luaLoans.frames = 0; }

CJumpsAllowed::~CJumpsAllowed() { g_luaLoans.frames = m_frames; }

} // namespace kx::lua
