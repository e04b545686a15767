/*
 * Decides whether a recording or playback asked for on the command line can go ahead, without
 * starting either. The tests run from the general to the particular, first the word, then the
 * debug level, the file name and the file itself, and the first that fails reports through Refuse
 * and ends the check, so one reason is given at most.
 */
#include "game/services/ReplayRequest.h"

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace game {

namespace {

void Refuse(const std::string& word, const std::string& why)
{
    // The text goes through "%s", so a percent sign in a file name prints as it is.
    std::fprintf(stderr, "kxgame %s: %s\n", word.c_str(), why.c_str());
    std::fflush(stderr);
    KX_LOG("app", kx::diag::LogWarning, "kxgame %s: %s", word.c_str(), why.c_str());
}

} // namespace

bool CheckReplayRequest(const std::vector<std::string>& arguments, unsigned debugLevel)
{
    // The size is tested first, so arguments[1] is read only when it exists.
    if (arguments.size() < 2 || (arguments[1] != "record" && arguments[1] != "playback"))
        return true;
    const std::string& word = arguments[1];
    if (debugLevel < kx::core::CApplication::DebugLight) {
        Refuse(word, "needs debug=\"2\" in game.xml (the game runs at debug level " + std::to_string(debugLevel) +
                         "): the game starts without " + (word == "record" ? "recording" : "playback"));
        return false;
    }
    // An option in the file's place, such as "record --dump-textures", counts as no file named.
    if (arguments.size() < 3 || arguments[2].empty() || arguments[2].rfind("--", 0) == 0) {
        Refuse(word, "no file named (kxgame " + word + " <file>, in the game's folder): the game starts without " +
                         (word == "record" ? "recording" : "playback"));
        return false;
    }
    // Only playback needs the file to exist beforehand.
    if (word != "playback")
        return true;
    // With an error code the call reports failure without throwing; the folder is only used in the
    // messages.
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    // A folder, a pipe or a loop of links given for the file is named as such: "no file" would send the maker
    // looking for a file that is there.
    if (const std::string what = kx::core::NotAFile(arguments[2]); !what.empty()) {
        Refuse(word, "\"" + arguments[2] + "\" in the game's folder (" + folder + ") is " + what +
                         ", not a replay file: the game starts without playback");
        return false;
    }
    if (kx::core::FileAccessA(arguments[2].c_str()) != 0) {
        Refuse(word, "no file \"" + arguments[2] + "\" in the game's folder (" + folder +
                         "): the game starts without playback");
        return false;
    }
    return true;
}

} // namespace game
