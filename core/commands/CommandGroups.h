#pragma once
// The process groups of the commands the game started that have not ended yet (a script's os.execute and io.popen:
// core/commands/ShellCommand.h; a group leaves the table when its command's shell ends, whether or not anyone has
// waited for it). A request to end the game (core/StopRequest.h) ends each group: SIGTERM and SIGCONT (a stopped
// command hears nothing until it is continued) at the request, or when the group is added after it, and SIGKILL a
// short part of the grace later when the group is still there (a command that ignores SIGTERM must not hold the close);
// the forced end kills them all, and so does a crash (KillCommandGroups from the fatal signals' handler), so that no
// command the game is running outlives the game. What a command put in the background on purpose and left behind when
// its shell ended ("sleep 30 &") is its own, as under the C library's system(), and so is a program that the game
// handed a file to open (StartUnwaited).

namespace kx::core {

// False when the table is full.
bool AddCommandGroup(int group);
// A command's place in the table, taken before its process is made (null when the table is full), marked as being
// filled (-1) until the process's number is written into it as its start returns (core/commands/ProcessSpawn.h): a
// crash meanwhile waits for it, so that even a command started a moment ago is killed by a crash. CommandGroupStarted
// once the process is made (a request that came meanwhile ends it then), ReleaseCommandGroup when none could be.
int* ReserveCommandGroup();
void CommandGroupStarted(int* place);
void ReleaseCommandGroup(int* place);
void RemoveCommandGroup(int group);
// Whether the group is one of those.
bool IsCommandGroup(int group);
// SIGKILL to every group in the table and to its first process (which may not have made its group yet), at once: for a
// process that is about to die (a fatal signal). A place being filled is waited for a moment. Async-signal-safe.
void KillCommandGroups();
// SIGTERM and SIGCONT to every group in the table, at a request. Async-signal-safe.
void AskCommandGroupsToEnd();
// SIGKILL to the groups whose SIGTERM (at the request made at requestedAt, or when they were added after it) is
// killDelay old; the time the next one is due, or -1 when none is waiting. The watchdog's (core/StopWatchdog.cpp).
long long EndOverdueCommandGroups(long long requestedAt, long long killDelay);
// How long after its SIGTERM a command's group gets SIGKILL: a quarter of the grace.
inline constexpr int kCommandKillDivisor = 4;
int CommandKillMilliseconds();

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

} // namespace kx::core
