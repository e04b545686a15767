/*
 * Each scope overrides one shared loan setting, then restores it.
 */
#include "script/bind/LoanFrames.h"

namespace kxbind {

LuaLoans g_luaLoans;

// Zeroed, not decremented: with 2 frames live, 1 left would still lend.
CJumpsAllowed::CJumpsAllowed() : m_frames(g_luaLoans.frames) { g_luaLoans.frames = 0; }

CJumpsAllowed::~CJumpsAllowed() { g_luaLoans.frames = m_frames; }

CUnlimitedLoans::CUnlimitedLoans() : m_before(g_luaLoans.unlimited) { g_luaLoans.unlimited = true; }

// Ending a nested scope leaves the outer one's true.
CUnlimitedLoans::~CUnlimitedLoans() { g_luaLoans.unlimited = m_before; }

} // namespace kxbind
