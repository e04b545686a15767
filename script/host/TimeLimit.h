#pragma once
// The script side of the time limit of calls into Lua (core/time/ScriptTimeLimit.h): a count hook on every state,
// inherited by the coroutines made from it, that ends a call past its limit with an error naming the script's
// file and line. Once past, the hook runs at every instruction until the call has ended, so a script's own pcall
// only delays the error by one instruction.

#include <lua.hpp>

namespace kxbind {

class CHost;

// Instructions between two looks at the clock. The hook's cost is Lua's count of each instruction (a few percent of
// the tightest loop, no change to a bound call beside a plain one); the looks themselves are too rare to measure, and
// a loop is stopped within microseconds of its limit.
inline constexpr int kTimeLimitCount = 2000;

// Installs the hook on a state's main thread (threads made from it later inherit it).
void WatchScriptTime(lua_State* L);
// After the libraries open: debug.sethook, which would take the hook away, refuses, and xpcall's handler is not
// called for an error past the limit (it would run where no hook reaches it).
void KeepTimeHook(lua_State* L);

// An entry point the engine calls by name again and again (a handler of every frame, "ManageThreads") that runs past
// the limit at each call would hold the game at one frame per limit for good. Each time-out of an outermost call is
// counted in the log, and after kTimeOutsInARow of them in a row the entry point is no longer called on that state
// (said once, with where it was stopped): a smaller budget for its later calls would still spend it at every frame
// on a loop that has shown it does not end, and cut the script at a new place each time.
inline constexpr int kTimeOutsInARow = 3;

// Held around each call of an entry point by name; only an outermost call counts (a nested one runs on its time).
class CEntryPointCall {
public:
    CEntryPointCall(const CHost& host, const char* name);
    ~CEntryPointCall();
    CEntryPointCall(const CEntryPointCall&) = delete;
    CEntryPointCall& operator=(const CEntryPointCall&) = delete;

    // Left out after its time-outs: the call is not to be made.
    bool IsSkipped() const { return m_skipped; }

private:
    const CHost& m_host;
    const char* m_name;
    bool m_outermost;
    bool m_skipped;
};

// The counts of a host that goes away (another may later be made at its address).
void ForgetEntryPoints(const CHost& host);

} // namespace kxbind
