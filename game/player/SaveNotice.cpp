#include "game/player/SaveNotice.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

namespace game {

namespace {

std::atomic<bool> g_told{false};

} // namespace

bool CanWriteFolder(const std::string& folder, std::string& reason)
{
    // A real file rather than the permission bits: an administrator, a read-only mount and a full disk answer
    // differently from what the bits say. The safe writer removes it again.
    kx::core::CSafeFileWriter probe((folder.empty() ? std::string(".") : folder) + "/.write-test");
    if (probe.Open())
        return true;
    reason = std::strerror(errno);
    return false;
}

bool NoteSaveFailure(const std::string& folder)
{
    if (g_told.exchange(true))
        return false;
    std::string reason;
    if (CanWriteFolder(folder, reason))
        reason = "a file could not be written there";
    const std::string text = "The game cannot save your progress in \"" + folder + "\" (" + reason +
                             "). You can go on playing, but what you play now will not be kept.";
    KX_LOG("app", kx::diag::LogError, "the player's data cannot be saved in \"%s\" (%s): the game goes on without",
           folder.c_str(), reason.c_str());
    kx::diag::ShowA("Saving failed", text.c_str());
    return true;
}

void ResetSaveFailureNotice() { g_told = false; }

} // namespace game
