#pragma once
// The game's end of a pipe to a command (core/commands/ShellCommand.h) as a stdio stream. Its reads and writes wait
// for the pipe as a blocking descriptor does, but for a request to end the game (core/StopRequest.h): from then on
// they wait only as long as the request takes to end the command's group, and then fail with EINTR. A process of the
// command that left the group (setsid) may hold the pipe for good; the close must not wait for it. A write that fails
// makes the stream's write fail, in every buffering mode.

#include <cstdio>

namespace kx::core {

// The stream over the pipe's descriptor, which it owns from then on (left to the caller when null, errno says why).
FILE* OpenPipeStream(int fd);

// Closes a stream of OpenPipeStream without waiting for the pipe: what it does not take at once is dropped. For a
// stream whose script has let it go.
int CloseWithoutWaiting(FILE* file);

} // namespace kx::core
