#pragma once
// C++ frames with destructors sit on top of a Lua state while a bound call's body runs, while the engine pushes the
// arguments of its call into Lua and while the interface is published. While such a frame is live, a full pool
// lends from the system instead of failing, and the frame, once its destructors have run, fails as a whole (a
// bound call raises Lua's own memory error). Loans are limited to the pool's own length: a script that fills the
// pool inside one call gets no more.

#include "script/host/LuaLoans.h"

namespace kx::lua {

// Inline, unlike its neighbours: it is entered and left on every bound call (script/host/Guard.h).
class CNoJumpFrame {
public:
    CNoJumpFrame() : m_made(g_luaLoans.made) { ++g_luaLoans.frames; }
    ~CNoJumpFrame() { --g_luaLoans.frames; }
    CNoJumpFrame(const CNoJumpFrame&) = delete;
    CNoJumpFrame& operator=(const CNoJumpFrame&) = delete;
    // Whether the pool lent since the frame began (in it or in a frame inside it).
    bool Lent() const { return g_luaLoans.made != m_made; }

private:
    uint32_t m_made;
};

} // namespace kx::lua
