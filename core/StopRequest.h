#pragma once
// A request to end the game that may come at any moment, from a signal handler too (the terminal closes, the
// session ends, the player presses Ctrl+C): it is kept in a flag that the main loop reads between frames, and the
// actions registered for it run at once, in the caller's context, so that a script in an endless loop or a box
// waiting for an answer cannot hold the game. After a request the game shows no more boxes and shuts down in its
// orderly way (the player's data, the options and the log written). Everything here is async-signal-safe.

namespace kx::core {

// Run at each request, possibly inside a signal handler: only lock-free atomics and async-signal-safe calls.
using StopAction = void (*)();

// Registers an action (at start-up, before a request can come); false when the table is full.
bool AddStopAction(StopAction action);
// Notes the request (the signal that made it, or 0) and runs every registered action, at every request.
void RequestStop(int signal);
bool IsStopRequested();
// The signal of the first request; 0 for a request without one or when there was none.
int StopSignal();
// Forgets a request (the tests' fixtures run several games in one process).
void ClearStopRequest();

// From here on SIGTERM, SIGINT and SIGHUP request a stop instead of ending the process at once.
void InstallStopSignals();

} // namespace kx::core
