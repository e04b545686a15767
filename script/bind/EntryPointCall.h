#pragma once
// The count of the time-outs of an entry point the engine calls by name (script/bind/TimeHook.h stops a call
// past the time limit).

namespace kxbind {

class CHost;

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
