#include "core/files/FolderLock.h"

#include "core/files/KeptFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::core {

namespace fs = std::filesystem;

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string WhyNotOpened(const fs::path& folder, int error)
{
    struct stat st {};
    if (error == ELOOP)
        return "is a loop of links";
    if (error == ENOENT && ::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "is a link to nothing";
    if (error == ENOTDIR)
        return "is not a folder";
    return std::string("cannot be opened (") + std::strerror(error) + ")";
}

} // namespace

CFolderLock::Result CFolderLock::Take(const fs::path& folder)
{
    Release();
    m_problem.clear();
    // Opened by the path as given, links and all, and used through this descriptor from now on: there is no gap
    // between the folder being named and being opened in which a changed link could move the lock elsewhere.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Unreachable(folder);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            ::close(fd);
            return Result::Held;
        }
        m_problem = std::string("takes no lock (") + std::strerror(error) + ")";
    } else {
        m_locked = true;
    }
    m_fd = fd;
    SetNames(folder);
    return m_locked ? Result::Taken : Result::Unlockable;
}

void CFolderLock::SetNames(const fs::path& folder)
{
    // The name the folder was opened under, links resolved: read at once after the opening, and kept only when it
    // still leads to the folder that was opened (a link changed in between leaves the name as given, made absolute).
    char resolved[PATH_MAX];
    struct stat opened {};
    struct stat named {};
    if (::realpath(folder.c_str(), resolved) && ::fstat(m_fd, &opened) == 0 && ::stat(resolved, &named) == 0 &&
        SameFile(opened, named)) {
        m_name = resolved;
    } else {
        std::error_code ec;
        m_name = fs::absolute(folder, ec).lexically_normal();
        if (ec)
            m_name = folder;
    }
    KeepFolder(m_fd, m_name.string());
}

CFolderLock::Result CFolderLock::Unreachable(const fs::path& folder)
{
    m_problem = WhyNotOpened(folder, errno);
    return Result::Unreachable;
}

void CFolderLock::Release()
{
    if (m_fd >= 0) {
        ForgetFolder(m_fd);
        // The lock belongs to the open folder, which a file call under way on another thread may still hold through
        // the kept folders' own descriptor: let go of it now, not when that call ends.
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_locked = false;
    m_name.clear();
}

std::string ShownPath(const std::string& path) { return path + KeptFolderNote(path); }

} // namespace kx::core
