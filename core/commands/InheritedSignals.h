#pragma once
// The signals the game was started with ignored ("nohup" ignores SIGHUP, a shell's background job SIGINT and SIGQUIT).
// They are what whoever started the game asked of it and of the programs it starts; what the game itself sets later
// (SIGPIPE ignored, handlers) is its own. Noted before any of the program's own constructors run: the shared libraries'
// constructors run earlier, and one that ignored a signal there would count as having been given it.

namespace kx::core {

// Whether the signal was ignored when the program started. Async-signal-safe.
bool IgnoredAtStart(int signal);

} // namespace kx::core
