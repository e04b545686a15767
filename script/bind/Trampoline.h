#pragma once
// Every C function that Lua calls runs its C++ body through a trampoline. Debian's Lua is built as C, so
// lua_error is a longjmp: it must never cross a C++ frame. The body runs in its own scope, exceptions
// are caught there, and the Lua error is raised only after every destructor of the body has run.

#include "script/bind/Host.h"
#include "script/bind/LoanFrames.h"

#include <lua.hpp>

#include <exception>
#include <type_traits>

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

// The bound calls under way, on the main thread as Lua is. A bound call may call back into the scripts (a handler,
// an event, CallLuaFunction), and a script may call a finaliser by hand (a class's metatable is its to read): what
// the finaliser gives up may be the object that call, or one below it, is still running on. The value lets go at
// once (it and what refers into it report from then on); the object itself is deleted when the outermost bound call
// returns, when nothing can still be using it. A collection inside a call defers the same way: it cannot tell its
// values from those of a finaliser called by hand.
struct BoundCalls {
    int depth = 0;
    bool held = false; // objects wait for the outermost call to return
};
extern BoundCalls g_boundCalls;
// Deletes what waits for the outermost bound call, once it returned (also what those deletes give up in turn).
void ReleaseHeld() noexcept;

// One bound call under way, counted for its scope.
class CBoundCall {
public:
    CBoundCall() { ++g_boundCalls.depth; }
    ~CBoundCall()
    {
        if (--g_boundCalls.depth == 0 && g_boundCalls.held) [[unlikely]]
            ReleaseHeld();
    }
    CBoundCall(const CBoundCall&) = delete;
    CBoundCall& operator=(const CBoundCall&) = delete;
};

// Every entry of the engine into a state (a protected call, a chunk run): the count is what it was when the entry
// began once it returns. A Lua error raised by a body past its trampoline's scope (a longjmp runs no destructor)
// would otherwise leave it raised, and every later delete would wait for good; the entry that caught the error puts
// it back, says so in the log, and deletes what waited when no bound call is left. (An entry cannot expect the count
// at zero: a bound call may enter the scripts again, of its own state or another.)
class CEngineEntry {
public:
    CEngineEntry();
    ~CEngineEntry();
    CEngineEntry(const CEngineEntry&) = delete;
    CEngineEntry& operator=(const CEngineEntry&) = delete;

private:
    int m_depth;
};

// Deletes what a value owned (its class's deleter on the object), at once outside bound calls, else when the
// outermost one returns or the state of L closes. Never fails: an object that cannot be kept for later is kept for
// good.
void ReleaseOwned(lua_State* L, void (*deleter)(void*), void* object) noexcept;
// Deletes what values of the state of L gave up while it closes (its lua_close runs their finalisers): the state
// has no call under way, and what its values owned goes with it. The key is read before lua_close.
const void* StateKey(lua_State* L);
void ReleaseHeldOf(const void* state) noexcept;

// What a trampoline counts its body as: a bound call, or a finaliser, which deletes what it gives up at once when no
// bound call runs (a collection between calls, a value a script let go of outside them).
enum class GuardOf { BoundCall, Finaliser };
struct NotCounted {};

// The body is inlined into its trampoline: this sits on the path of every bound call. While the body runs, a full pool
// lends instead of raising across it; the outermost such frame then fails the call with Lua's memory error. The
// body's reports name the script line that called it (CHost::CallingState).
template <lua_CFunction Body, GuardOf Kind = GuardOf::BoundCall>
int Trampoline(lua_State* L)
{
    int results;
    bool lent;
    {
        const CHost::CallingState calling(L);
        const kxbind::CNoJumpFrame frame;
        {
            // Counted for the body's scope: the count goes down on every path that returns here.
            [[maybe_unused]] const std::conditional_t<Kind == GuardOf::BoundCall, CBoundCall, NotCounted> counted;
            try {
                results = Body(L);
            } catch (...) {
                results = HandleCurrentException();
            }
        }
        lent = frame.Lent();
    }
    if constexpr (Kind == GuardOf::BoundCall)
        StopIfOver(L);
    if (lent && kxbind::g_luaLoans.frames == 0) [[unlikely]]
        return RaiseOutOfMemory(L);
    return results >= 0 ? results : RaisePending(L);
}

} // namespace kxbind::i
