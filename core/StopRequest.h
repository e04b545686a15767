#pragma once
// A request to end the game that may come at any moment, from a signal handler too (the terminal closes, the
// session ends, the player presses Ctrl+C or closes the window): it is kept in a flag that the main loop reads
// between frames, and the actions registered for it run at once, in the caller's context, so that a script in an
// endless loop or a box waiting for an answer cannot hold the game. After a request the game shows no more boxes and
// shuts down in its orderly way (the player's data, the options and the log written). Everything here that a
// request runs is async-signal-safe.
//
// Work the main thread never comes back from (a script's endless loop inside one C call: a pattern that backtracks,
// a command it waits for, a collection finaliser, which runs without hooks) would still hold a request for good: the
// game's executable therefore has every request enforced, and a watchdog thread ends the process when the orderly
// close does not end in time. That time is the close's own: what the closing thread spent waiting for a processor
// that other programs kept busy, or for a disk they kept busy, is not counted (a loaded machine slows an orderly
// close, and ending it there would lose the player's last save), up to a limit on the clock that no close outlasts.
//
// The signals that make a request are taken in core/StopSignals.cpp, the watchdog is core/StopWatchdog.cpp, and the
// commands' groups a request ends are core/commands/CommandGroups.h.

namespace kx::core {

// Run at each request, possibly inside a signal handler: only lock-free atomics and async-signal-safe calls.
using StopAction = void (*)();

// The status of a process that a request had to end without its orderly close.
inline constexpr int kForcedStopStatus = 3;
// How long the orderly close may take after the first request, not counting its waits for a busy processor.
inline constexpr int kStopGraceMilliseconds = 3000;
// How long it may take on the clock, waits for a processor and all.
inline constexpr int kStopClockLimitMilliseconds = 60000;

// Registers an action (at start-up, before a request can come); false when the table is full.
bool AddStopAction(StopAction action);
// Notes the request (the signal that made it, or 0) and runs every registered action, at every request.
void RequestStop(int signal);
bool IsStopRequested();
// The signal of the first request; 0 for a request without one or when there was none.
int StopSignal();
// Forgets a request (the tests' fixtures run several games in one process).
void ClearStopRequest();
// Requests within this time of the first are that request again, whatever their signal.
inline constexpr int kSameRequestMilliseconds = 500;
// A descriptor that polls readable from the first request until ClearStopRequest (-1 when none could be made): a
// thread that waits on a command's pipe waits on it too.
int StopRequestDescriptor();

// The clock of the times here (CLOCK_MONOTONIC, in nanoseconds); async-signal-safe.
long long MonotonicNanoseconds();

// From here on SIGTERM, SIGINT and SIGHUP request a stop instead of ending the process at once (SIGHUP and SIGINT stay
// ignored in a game started with them ignored, as "nohup" and a shell's background job start one), and SIGPIPE is
// ignored.
void InstallStopSignals();

// From here on every request is obeyed: a watchdog thread (started here, as no signal handler may start one) ends
// the process with kForcedStopStatus when the orderly close has not ended within graceMilliseconds of the first
// request (the time the calling thread, which closes the game, spent waiting for a processor left out, as long as
// the kernel's scheduler statistics tell it, and its waits for the disk: the kernel's count where it keeps one, and
// its time inside writes that must not be cut in any case: core/WriteUnderWay.h) or within clockLimitMilliseconds on
// the clock, and at once at a further request by a signal other than SIGHUP that comes kSameRequestMilliseconds or more
// after the first (a session that ends sends SIGHUP beside SIGTERM; a person who presses Ctrl+C again means it). A line
// in the log says why, and on standard error when it has room: the end never waits on an output. The temporary files of
// writes cut by the forced end are removed (core/files/SafeFileWriter.h): the files they were to replace stay as they
// were.
void EnforceStopRequests(int graceMilliseconds = kStopGraceMilliseconds,
                         int clockLimitMilliseconds = kStopClockLimitMilliseconds);
// The orderly close has ended (what must outlive the game is written): the process takes its own time over the rest
// of its end (a sanitizer's report at exit, say); a further signal still ends it at once.
void EndOfOrderlyClose();

// A request that the game makes of itself, with the status the process is to end with (a script's os.exit): a
// request without a signal, whose cause is said as that exit wherever a request's cause is named. The first such
// status is kept until ClearStopRequest. Async-signal-safe.
void RequestExit(int status);
// The status of the first RequestExit; -1 when none was made.
int RequestedExitStatus();

} // namespace kx::core
