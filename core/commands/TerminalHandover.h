#pragma once
// The game's terminal lent to the commands it waits for, as system() lends it: while a command runs, its process group
// holds the terminal's foreground when the game's did, and the game has it back when the command ends. While it is
// away the game is in its own terminal's background: a write there with "stty tostop", or taking the terminal back,
// would stop the whole game with SIGTTOU, so the game ignores that signal for as long as any command holds it (the
// commands get the signal's default back when they start).

namespace kx::core {

// The game's controlling terminal among its standard streams when the game may hand it on: its foreground is the
// game's group or one of its commands'. -1 otherwise (no terminal, or a game started in the background).
int TerminalToShare();

// A command is about to hold the terminal, or no longer needs it held (counted: several commands may hold it in turn).
void BeginHandover();
void EndHandover();

// After a command's group has left the table: the terminal comes back to the game unless another of its commands
// holds it now, which gives it back when it ends. Ends the command's handover.
void TakeTerminalBack(int fd);

} // namespace kx::core
