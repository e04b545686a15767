#include "core/files/FolderLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::core {

namespace fs = std::filesystem;

namespace {

// The kernel's name for each open descriptor of the process: a path through one reaches the very folder that was
// opened, never whatever its old path names now.
constexpr std::string_view OwnDescriptors = "/proc/self/fd/";

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The path that an open descriptor's way in names now; empty when it cannot be read.
std::string ReadWay(const std::string& way)
{
    char target[PATH_MAX];
    const ssize_t size = ::readlink(way.c_str(), target, sizeof target);
    return size > 0 && size < ssize_t(sizeof target) && target[0] == '/' ? std::string(target, size_t(size))
                                                                         : std::string();
}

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
    const std::string way = std::string(OwnDescriptors) + std::to_string(m_fd);
    struct stat opened {};
    struct stat reached {};
    const bool reachable =
        ::fstat(m_fd, &opened) == 0 && ::stat(way.c_str(), &reached) == 0 && SameFile(opened, reached);
    m_name = reachable ? ReadWay(way) : std::string();
    if (m_name.empty()) {
        char resolved[PATH_MAX];
        m_name = ::realpath(folder.c_str(), resolved) ? fs::path(resolved) : folder;
    }
    // Without the descriptors' names (a sandbox that hides /proc) the folder's own name is the only way in left.
    m_way = reachable ? fs::path(way) : m_name;
}

CFolderLock::Result CFolderLock::Unreachable(const fs::path& folder)
{
    m_problem = WhyNotOpened(folder, errno);
    return Result::Unreachable;
}

void CFolderLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_locked = false;
    m_way.clear();
    m_name.clear();
}

std::string ShownPath(const std::string& path)
{
    if (path.compare(0, OwnDescriptors.size(), OwnDescriptors) != 0)
        return path;
    const size_t end = path.find('/', OwnDescriptors.size());
    const std::string name = ReadWay(path.substr(0, end));
    return name.empty() ? path : name + (end == std::string::npos ? std::string() : path.substr(end));
}

} // namespace kx::core
