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

// The process groups of the commands the game started that have not ended yet (a script's os.execute and io.popen:
// core/commands/ShellCommand.h; a group leaves the table when its command's shell ends, whether or not anyone has
// waited for it). A request ends each group: SIGTERM and SIGCONT (a stopped command hears nothing until it is
// continued) at the request, or when the group is added after it, and SIGKILL a short part of the grace later when the
// group is still there (a command that ignores SIGTERM must not hold the close); the forced end kills them all, and so
// does a crash (KillCommandGroups from the fatal signals' handler), so that no command the game is running outlives the
// game. What a command put in the background on purpose and left behind when its shell ended ("sleep 30 &") is its own,
// as under the C library's system(), and so is a program that the game handed a file to open (StartUnwaited). False
// when the table is full.
bool AddCommandGroup(int group);
// A command's place in the table, taken before its process is made (null when the table is full): the process's number
// is written into it as the process is made, before it can run (core/commands/ProcessSpawn.h), so that even a command
// started a moment ago is killed by a crash; -1 until then. CommandGroupStarted once the process is made (a request
// that came meanwhile ends it then), ReleaseCommandGroup when none could be.
int* ReserveCommandGroup();
void CommandGroupStarted(int* place);
void ReleaseCommandGroup(int* place);
void RemoveCommandGroup(int group);
// Whether the group is one of those.
bool IsCommandGroup(int group);
// SIGKILL to every group in the table and to its first process (which may not have made its group yet), at once: for a
// process that is about to die (a fatal signal). A place being filled is waited for a moment. Async-signal-safe.
void KillCommandGroups();
// How long after its SIGTERM a command's group gets SIGKILL: a quarter of the grace.
inline constexpr int kCommandKillDivisor = 4;
int CommandKillMilliseconds();
// The clock of the times here (CLOCK_MONOTONIC, in nanoseconds); async-signal-safe.
long long MonotonicNanoseconds();

// While the main thread waits for a command (os.execute, a read of an io.popen pipe, its close:
// core/commands/ShellCommand.h), the game's loop does not run, and the window's close would go unheard until the
// command ended. The platform sets a check, on the thread that runs the loop, that those waits run on that thread every
// kWaitCheckMilliseconds: it may request a stop, which ends the command as a signal does. Null: none.
using CommandWaitCheck = void (*)();
inline constexpr int kWaitCheckMilliseconds = 100;
void SetCommandWaitCheck(CommandWaitCheck check);
// Whether a wait on the calling thread runs the check; and runs it when it does.
bool IsCommandWaitChecked();
void RunCommandWaitCheck();

// From here on SIGTERM, SIGINT and SIGHUP request a stop instead of ending the process at once, and SIGPIPE is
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
