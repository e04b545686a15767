#pragma once
// What the player is told when the saves folder cannot be written: once per run, as an error line in the log and
// a box (or a line on the standard error where no box can show), after which the game goes on without saving.

#include <string>

namespace game {

// Whether a file can be made in the folder now; false with the system's reason (an empty folder is the working
// directory).
bool CanWriteFolder(const std::string& folder, std::string& reason);

// A save of the player's data in the folder failed: the first call of a run says so, later ones only add the
// log lines of the writes themselves. False once the player was told already.
bool NoteSaveFailure(const std::string& folder);

// A save asked for where no saves folder was opened (a game that keeps no saves, or one without a data folder):
// nothing is written, the log says so once for each kind of file, and the caller's Save returns this false.
bool NothingSaved(const char* what);

// Tests start each case as a new run.
void ResetSaveFailureNotice();

} // namespace game
