#pragma once
// The commands whose status nobody will read (a script's io.popen file collected unclosed, its stream closed by
// CloseWithoutWaiting): each is left a moment to end by itself now that its pipe is closed, then asked to end
// (SIGTERM) and at last killed, and reaped, all on a thread of the reaper's own, so that the caller does not wait.

#include "core/commands/ShellCommand.h"

#include <memory>

namespace kx::core {

void AbandonCommand(std::unique_ptr<CShellCommand> command);
// The game is ending: the abandoned commands still there are ended at once, as CShellCommand::EndBy ends them, and
// waited for.
void EndAbandonedCommands();

} // namespace kx::core
