#pragma once
// Every C function that Lua calls runs its C++ body through a guard. Debian's Lua is built as C, so
// lua_error is a longjmp: it must never cross a C++ frame. The body runs in its own scope, exceptions
// are caught there, and the Lua error is raised only after every destructor of the body has run.

#include "script/host/Host.h"
#include "script/host/LoanFrames.h"

#include <lua.hpp>

#include <exception>

namespace kxbind::i {

// Thrown by the base host's Error; carries the formatted text to the guard.
class LuaError : public std::exception {
public:
    explicit LuaError(const char* text);
    const char* what() const noexcept override { return m_text; }

private:
    char m_text[4096];
};

// Runs body; a result of -1 means an error text waits to be raised by RaisePending.
int GuardedCall(lua_State* L, lua_CFunction body) noexcept;
// Pushes the waiting error text and raises it; does not return.
int RaisePending(lua_State* L);

// What a guard does with the exception it caught: the results to return, or -1 with the text pending.
// Called from inside the catch block.
int HandleCurrentException() noexcept;

// Raises Lua's own memory error ("not enough memory", status LUA_ERRMEM) for a call whose body the pool had to
// lend to; its results are dropped. Called once the body's frames have ended; does not return.
int RaiseOutOfMemory(lua_State* L);

// The body is inlined into its guard: this sits on the path of every bound call. While the body runs, a full pool
// lends instead of raising across it; the outermost such frame then fails the call with Lua's memory error. The
// body's reports name the script line that called it (CHost::CallingState).
template <lua_CFunction Body>
int Trampoline(lua_State* L)
{
    int results;
    bool lent;
    {
        const CHost::CallingState calling(L);
        const kx::lua::CNoJumpFrame frame;
        try {
            results = Body(L);
        } catch (...) {
            results = HandleCurrentException();
        }
        lent = frame.Lent();
    }
    if (lent && kx::lua::g_luaLoans.frames == 0) [[unlikely]]
        return RaiseOutOfMemory(L);
    return results >= 0 ? results : RaisePending(L);
}

} // namespace kxbind::i
