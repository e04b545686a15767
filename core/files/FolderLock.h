#pragma once
// One process at a time in a folder of the player's data: an flock on the folder itself, so that taking it writes
// nothing there (a lock file would be a write of its own, and a file left behind). The lock ends with the process
// whatever way it ends; a started command does not inherit it.

#include <filesystem>

namespace kx::core {

class CFolderLock {
public:
    enum class Result { Taken, Held, Unlockable };

    CFolderLock() = default;
    ~CFolderLock() { Release(); }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Held: another process has the folder. Unlockable: the folder cannot be opened or its file system takes no
    // locks; the caller goes on without (refusing to start would be worse than a second copy).
    Result Take(const std::filesystem::path& folder);
    void Release();
    bool IsTaken() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace kx::core
