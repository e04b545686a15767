#pragma once
// One process at a time in a folder of the player's data: an flock on the folder itself, so that taking it writes
// nothing there (a lock file would be a write of its own, and a file left behind). The lock ends with the process
// whatever way it ends; a started command does not inherit it.
//
// The folder is opened once, and that one descriptor is both what is locked and the way in to the files the game
// keeps there (its log, its saves): paths under the folder's name are opened from the descriptor
// (core/files/KeptFolders.h), so a link put anywhere on the folder's path while the game runs (an earlier folder
// swapped for a link, or the folder itself) leads none of them to a folder that is not the locked one, while every
// path that a person or a script reads is one they can open themselves.

#include <filesystem>
#include <string>

namespace kx::core {

class CFolderLock {
public:
    // Taken: this process holds the folder. Held: another process has it, and nothing of it is kept open.
    // Unlockable: the folder is open but its file system takes no locks; the caller goes on without the lock, and
    // says so (refusing to start would be worse than a second copy). Unreachable: there is no folder to use (a link
    // to nothing, a loop of links, a file, a folder that cannot be opened). Problem says why for the last two.
    enum class Result { Taken, Held, Unlockable, Unreachable };

    CFolderLock() = default;
    ~CFolderLock() { Release(); }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Links on the way are followed once, when the folder is opened (a player who moved the data to another disk
    // and left a link in its place): the folder they named then is the one locked and used for the whole run.
    Result Take(const std::filesystem::path& folder);
    void Release();
    bool IsTaken() const { return m_locked; }
    // Open for use: taken, or unlockable.
    bool IsOpen() const { return m_fd >= 0; }
    // The open folder's name as it was opened, links resolved: the log's lines and the scripts name it, and paths
    // built on it reach the locked folder through the kept descriptor until Release.
    const std::filesystem::path& Name() const { return m_name; }
    const std::string& Problem() const { return m_problem; }

private:
    Result Unreachable(const std::filesystem::path& folder);
    void SetNames(const std::filesystem::path& folder);

    int m_fd = -1;
    bool m_locked = false;
    std::filesystem::path m_name;
    std::string m_problem;
};

// A path for the words a player reads: as it is, with a note when it lies in an open folder whose name no longer leads
// to it (moved or removed since it was opened).
std::string ShownPath(const std::string& path);

} // namespace kx::core
