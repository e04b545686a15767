#include "game/player/SaveNotice.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"
#include "core/files/FileFunctions.h"
#include "core/files/FolderLock.h"
#include "core/files/SafeFileWriter.h"
#include "core/files/UserFolders.h"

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
    const std::string path = folder.empty() ? std::string(".") : folder;
    kx::core::CSafeFileWriter probe(path + "/.write-test");
    if (probe.Open())
        return true;
    int error = kx::core::LastWriteError();
    // A folder that is not there is made now, as at the start: "no such folder" would hide the reason it could
    // not be made then (a read-only data folder), and one removed while the game runs comes back.
    if (error == ENOENT) {
        if (kx::core::CreateOwnerOnlyTree(path)) {
            if (probe.Open())
                return true;
            error = kx::core::LastWriteError();
        } else {
            error = errno;
        }
    }
    // "Invalid cross-device link" would hide a saves folder that is a link out, or a loop.
    const std::string what = error == EXDEV || error == ELOOP ? kx::core::NotAFile(path) : std::string();
    reason = what.empty() ? std::strerror(error) : "it is " + what;
    return false;
}

bool NoteSaveFailure(const std::string& folder)
{
    if (g_told.exchange(true))
        return false;
    // The write's own cause (a full disk) when the folder takes a new file; the folder's otherwise.
    const int writeError = kx::core::LastWriteError();
    std::string reason;
    if (CanWriteFolder(folder, reason))
        reason = writeError ? std::strerror(writeError) : "a file could not be written there";
    const std::string shown = kx::core::ShownPath(folder);
    const std::string text = "The game cannot save your progress in \"" + shown + "\" (" + reason +
                             "). You can go on playing, but what you play now will not be kept.";
    KX_LOG("app", kx::diag::LogError, "the player's data cannot be saved in \"%s\" (%s): the game goes on without",
           shown.c_str(), reason.c_str());
    kx::diag::ShowA("Saving failed", text.c_str());
    return true;
}

void ResetSaveFailureNotice() { g_told = false; }

bool NothingSaved(const char* what)
{
    const std::string text = std::string(what) + " not saved: the game keeps no saves, and nothing was written";
    // The game's own choice, not a fault: said once, never counted.
    if (kx::diag::AdmitReport("app", text, kx::diag::Repeats::Silent))
        KX_LOG("app", kx::diag::LogInfo, "%s", text.c_str());
    return false;
}

} // namespace game
