#pragma once
// The frames that tell the Lua pool whether a longjmp may cross them. Lua raises a full pool with a longjmp, which
// must never cross a C++ frame with destructors; while such a frame is live a full pool lends from the system
// instead of failing. Main thread only, as Lua is.

#include <cstdint>

namespace kxbind {

// What the frames on top of a Lua state tell the pool.
struct LuaLoans {
    int frames = 0;          // live frames that a longjmp must not cross
    uint32_t made = 0;       // loans so far: a frame compares it at its start and its end
    bool unlimited = false;  // no limit (the publication: its size is the interface's, not a script's)
    bool refuseNext = false; // the next allocation outside such frames fails: Lua raises its memory error there
};
extern LuaLoans g_luaLoans;

// C++ frames with destructors sit on top of a Lua state while a bound call's body runs, while the engine pushes the
// arguments of its call into Lua and while the interface is published. While such a frame is live, a full pool
// lends from the system instead of failing, and the frame, once its destructors have run, fails as a whole (a
// bound call raises Lua's own memory error). Loans are limited to the pool's own length: a script that fills the
// pool inside one call gets no more.
// Inline, unlike its neighbours: it is entered and left on every bound call (script/bind/Trampoline.h).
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

// Around a protected call made from inside a frame that a longjmp must not cross (CNoJumpFrame): what runs inside
// fails as Lua always does, its longjmp landing in the protected call.
class CJumpsAllowed {
public:
    CJumpsAllowed();
    ~CJumpsAllowed();
    CJumpsAllowed(const CJumpsAllowed&) = delete;
    CJumpsAllowed& operator=(const CJumpsAllowed&) = delete;

private:
    int m_frames;
};

// Lifts the limit of the pool's loans (CNoJumpFrame) for a frame whose size is not a script's doing: the
// publication of the interface.
class CUnlimitedLoans {
public:
    CUnlimitedLoans();
    ~CUnlimitedLoans();
    CUnlimitedLoans(const CUnlimitedLoans&) = delete;
    CUnlimitedLoans& operator=(const CUnlimitedLoans&) = delete;

private:
    bool m_before;
};

} // namespace kxbind
