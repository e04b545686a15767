#pragma once
// The command line's replay words ("record <file>", "playback <file>"): when they cannot run, the player is told
// why where the command was typed (standard error, before the output goes to the debug files) and in the log.

#include <string>
#include <vector>

namespace game {

// True when the words ask for nothing or can run; false after the reason was said. debugLevel is the game's
// ("debug" of "game.xml"): the words work from level 2 on.
bool CheckReplayRequest(const std::vector<std::string>& arguments, unsigned debugLevel);

} // namespace game
