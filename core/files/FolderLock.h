#pragma once
// One process at a time in a folder of the player's data: an flock on the folder itself, so that taking it writes
// nothing there (a lock file would be a write of its own, and a file left behind). The lock ends with the process
// whatever way it ends; a started command does not inherit it.

#include <filesystem>
#include <string>

namespace kx::core {

class CFolderLock {
public:
    enum class Result { Taken, Held, Unlockable };

    CFolderLock() = default;
    ~CFolderLock() { Release(); }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // The folder is locked whatever path reaches it: a link on the way (a player who moved the data to another disk
    // and left a link in its place) is resolved once, and the folder it names is the one locked. Held: another
    // process has that folder. Unlockable: it cannot be opened or its file system takes no locks (Problem says
    // why); the caller goes on without, and says so (refusing to start would be worse than a second copy).
    Result Take(const std::filesystem::path& folder);
    void Release();
    bool IsTaken() const { return m_fd >= 0; }
    // The folder as resolved by the last Take: the one to use while the lock is held, so that a link changed
    // meanwhile cannot lead the game's writes to a folder that another copy has locked.
    const std::filesystem::path& Folder() const { return m_folder; }
    const std::string& Problem() const { return m_problem; }

private:
    Result Unlockable(const char* what);

    int m_fd = -1;
    std::filesystem::path m_folder;
    std::string m_problem;
};

} // namespace kx::core
