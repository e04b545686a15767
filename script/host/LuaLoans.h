#pragma once
// What the C++ frames on top of a Lua state tell the pool: Lua raises a full pool with a longjmp, which must never
// cross a frame with destructors (script/host/NoJumpFrame.h), so while one is live a full pool lends from the system
// instead of failing. Main thread only, as Lua is.

#include <cstdint>

namespace kx::lua {

struct LuaLoans {
    int frames = 0;          // live frames that a longjmp must not cross
    uint32_t made = 0;       // loans so far: a frame compares it at its start and its end
    bool unlimited = false;  // no limit (the publication: its size is the interface's, not a script's)
    bool refuseNext = false; // the next allocation outside such frames fails: Lua raises its memory error there
};
extern LuaLoans g_luaLoans;

} // namespace kx::lua
