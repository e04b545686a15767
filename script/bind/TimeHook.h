#pragma once
// The script side of the time limit of calls into Lua (core/time/ScriptTimeLimit.h): a count hook on every state,
// inherited by the coroutines made from it, that ends a call past its limit with an error naming the script's
// file and line. Once past, the hook runs at every instruction until the call has ended, so a script's own pcall
// only delays the error by one instruction.

#include <lua.hpp>

namespace kxbind {

// Instructions between two looks at the clock. The hook's cost is Lua's count of each instruction (a few percent of
// the tightest loop, no change to a bound call beside a plain one); the looks themselves are too rare to measure, and
// a loop is stopped within microseconds of its limit.
inline constexpr int kTimeLimitCount = 2000;

// Installs the hook on a state's main thread (threads made from it later inherit it).
void WatchScriptTime(lua_State* L);
// The hook at every instruction of L from now on (null: nothing), until it finds no call past its limit and no stop
// asked for: a game that is closing stops L's script before its next instruction.
void StopAtNextInstruction(lua_State* L);
// The same while a stop of the game is asked for.
void StopIfClosing(lua_State* L);
// The same once the running call is past its limit. The count hook counts instructions only: a loop of a few
// instructions around a slow bound call (a save, a level load) spends seconds between two of its looks, so every
// bound call looks at the clock as it returns (a coarse clock's read) and the script stops at its next instruction.
void StopIfOver(lua_State* L);
// After the libraries open: debug.sethook, which would take the hook away, refuses.
void KeepTimeHook(lua_State* L);
// xpcall's message handler around the script's own (upvalue 1): not called for an error past the limit, which the
// hook raised and where no hook reaches a handler that loops. The scripts' xpcall (script/lua/ScriptExit) uses it.
int HandlerUnlessOver(lua_State* L);

// Where the hook first stopped a call past its limit since the last ForgetTimeOut or TakeTimeOut (Lua's
// "chunk:line"), and forgets it; null when it stopped none. The entry point's count of time-outs reads it
// (script/bind/EntryPointCall.h).
const char* TakeTimeOut();
void ForgetTimeOut();

} // namespace kxbind
