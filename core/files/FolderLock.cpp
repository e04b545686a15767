#include "core/files/FolderLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kx::core {

CFolderLock::Result CFolderLock::Take(const std::filesystem::path& folder)
{
    Release();
    m_folder.clear();
    m_problem.clear();
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return Unlockable("cannot be resolved");
    m_folder = resolved;
    // The resolved path has no link left in it: one put there since is refused rather than followed, so the lock
    // is on the folder that the game goes on to use.
    const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return Unlockable("cannot be opened");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::Held;
        errno = error;
        return Unlockable("takes no lock");
    }
    m_fd = fd;
    return Result::Taken;
}

CFolderLock::Result CFolderLock::Unlockable(const char* what)
{
    m_problem = std::string(what) + " (" + std::strerror(errno) + ")";
    return Result::Unlockable;
}

void CFolderLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace kx::core
