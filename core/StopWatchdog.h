#pragma once
// The watchdog's side of a stop request, for the request and the commands' table (EnforceStopRequests in
// core/StopRequest.h starts it). Async-signal-safe.

namespace kx::core {

// Whether EnforceStopRequests has run.
bool IsStopEnforced();
// A request came (again, when not the first), sinceFirst nanoseconds after the first.
void WatchdogHearsRequest(bool again, int signal, long long sinceFirst);
// Something the watchdog waits on changed (a command's group to end after a request).
void WakeWatchdog();
int StopGraceMilliseconds();

} // namespace kx::core
