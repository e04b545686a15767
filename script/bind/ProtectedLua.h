#pragma once
// The engine's own look-ups and calls into Lua. Debian's Lua raises its errors with a longjmp: a strict-globals
// __index, a handler table whose __index fails or a full pool would end the process through the panic handler
// outside a protected frame, and would skip C++ destructors inside one. Each such step therefore runs as a
// whole inside lua_cpcall, in frames that hold only plain values; what went wrong comes back as an outcome that
// the caller reports from C++.

#include <lua.hpp>

#include <string>
#include <vector>

namespace kxbind {

class CHost;

enum class LuaOutcome {
    Done,
    Missing,     // nothing at the path (or its look-up failed, which is logged)
    ScriptError, // the function raised; the text is in the message when it was text
    BadResult,   // the result does not convert to the type asked for
    NativeError, // converting an argument or the result failed in C++
    NoMemory,    // the Lua pool is full
    TooDeep,     // no room left on the Lua stack or the host stack
    NoState,
    Stopped, // the game is closing: the call was refused or ended (logged, not shown)
    Skipped, // an entry point no longer called after its time-outs in a row (said once, script/bind/EntryPointCall.h)
};

// One call: the function at a dotted path, the arguments pushed by push (C++ code that may throw the host's
// report; a push that gives no value passes nil), then, when results is 1, the result read by take.
struct LuaCall {
    const char* name = nullptr;
    int arguments = 0;
    int results = 0;
    void (*push)(lua_State* L, CHost& host, const void* context) = nullptr;
    const void* pushContext = nullptr;
    // False when the value at index does not convert.
    bool (*take)(lua_State* L, CHost& host, int index, void* context) = nullptr;
    void* takeContext = nullptr;
};

struct LuaCallResult {
    LuaOutcome outcome = LuaOutcome::NoState;
    std::string message;             // the error when it was text or a number; a refused number result
    const char* errorType = nullptr; // the Lua type name of a script error's value, or of a result refused
};

LuaCallResult RunProtectedCall(CHost& host, const LuaCall& call);

// The message handler of the engine's calls: a text error gets the script frames that raised it (file, line and
// function, a few at most) on the lines after it; any other value is left as it is.
int AddTraceback(lua_State* L);

// The Lua type of the value at a dotted path, LUA_TNIL when there is none. Each step reads the table raw first,
// so a strict-globals guard is not asked about a name that is simply absent; only then an __index is asked, in
// a protected frame (an error there counts as absent and is logged once).
int LuaValueTypeAt(CHost& host, const char* path);
// The names of the state's globals that hold tables (a handler table named wrong is told the closest of them).
std::vector<std::string> GlobalTableNames(CHost& host);

// Runs body with context as its light user data in a protected frame; the Lua status (0 on success), the error
// text in *message when given. Body must keep only plain values in its frame. Every body is entered through one C
// function that checks the call's token, so the function a script may find on the stack below the code a body runs
// runs nothing for it.
int RunProtected(lua_State* L, lua_CFunction body, void* context, std::string* message = nullptr);

// A state ran out of memory: a full collection, then a probe for room. Reported once through the host until the
// pool has room again; when it has none even after the collection, the exhausted handler runs once so that the
// application can save and end.
void NoteOutOfMemory(CHost& host);
using LuaExhaustedHandler = void (*)(void* context);
void SetLuaExhaustedHandler(LuaExhaustedHandler handler, void* context);
// The reports above are said once in a process, which holds one game; a test that plays a fresh game of its own
// forgets them first, so that what it checks does not depend on the tests that ran before it in the process.
void ForgetOutOfMemoryReports();
// Whether a protected allocation of bytes succeeds now (after a full collection when it does not at once).
bool HasLuaRoom(lua_State* L, size_t bytes);

} // namespace kxbind
