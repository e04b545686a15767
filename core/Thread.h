#pragma once
// Worker threads and sleeping. Started threads are detached: their ends are coordinated by the
// callers' own flags.

#include <cstdint>

namespace kx::core {

using ThreadFunction = void (*)(void* argument);

void Sleep(uint32_t milliseconds);
// Runs function(argument) on a new detached thread; false when the thread cannot be created.
bool StartThread(ThreadFunction function, void* argument);

} // namespace kx::core
