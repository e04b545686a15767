#include "core/files/KeptFolders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::core {

namespace {

class CDescriptor {
public:
    explicit CDescriptor(int fd = -1) : m_fd(fd) {}
    ~CDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The table holds a duplicate of the caller's descriptor and hands out shares of it: a call under way on another
// thread (the watchdog's removal of unfinished temporaries, a video worker's read) keeps the folder open until it
// ends, even when its owner forgets and closes its own descriptor meanwhile.
using KeptDescriptor = std::shared_ptr<const CDescriptor>;

struct Kept {
    int fd; // the caller's, by which it is forgotten
    std::string name;
    KeptDescriptor own;
};

std::mutex g_keptMutex;
std::vector<Kept>& KeptList()
{
    static std::vector<Kept> kept;
    return kept;
}

// A path as the *at calls take it: the folder it lies in (the working folder's AT_FDCWD for a path under no kept
// folder) and the rest of it.
struct Reached {
    // Keeps the kept folder open for the call.
    KeptDescriptor kept;
    int folder = AT_FDCWD;
    std::string rest;
    // The kept folder's name, when the path lies in one.
    std::string keptName;
};

bool Under(const std::string& path, const std::string& name)
{
    return path.compare(0, name.size(), name) == 0 && (path.size() == name.size() || path[name.size()] == '/');
}

Reached Reach(const std::string& path)
{
    std::lock_guard lock(g_keptMutex);
    const Kept* best = nullptr;
    for (const Kept& kept : KeptList())
        if (Under(path, kept.name) && (!best || kept.name.size() > best->name.size()))
            best = &kept;
    if (!best)
        return {nullptr, AT_FDCWD, path, {}};
    size_t from = best->name.size();
    while (from < path.size() && path[from] == '/')
        ++from;
    return {best->own, best->own->Get(), from < path.size() ? path.substr(from) : std::string("."), best->name};
}

PathKind KindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return PathKind::File;
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    if (S_ISLNK(st.st_mode))
        return PathKind::Link;
    return PathKind::Other;
}

} // namespace

void KeepFolder(int fd, const std::string& name)
{
    std::string trimmed = name;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    auto own = std::make_shared<const CDescriptor>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    // Without a descriptor to spare the folder is reached by its name, as any other.
    if (own->Get() < 0)
        return;
    std::lock_guard lock(g_keptMutex);
    KeptList().push_back({fd, std::move(trimmed), std::move(own)});
}

void ForgetFolder(int fd)
{
    // Closed, when no call holds it any more, after the table's lock is let go.
    std::vector<Kept> forgotten;
    std::lock_guard lock(g_keptMutex);
    std::vector<Kept>& kept = KeptList();
    for (auto it = kept.begin(); it != kept.end();)
        if (it->fd == fd) {
            forgotten.push_back(std::move(*it));
            it = kept.erase(it);
        } else {
            ++it;
        }
}

int OpenPath(const std::string& path, int flags, unsigned mode)
{
    const Reached at = Reach(path);
    return ::openat(at.folder, at.rest.c_str(), flags, mode_t(mode));
}

bool RemovePath(const std::string& path)
{
    const Reached at = Reach(path);
    return ::unlinkat(at.folder, at.rest.c_str(), 0) == 0;
}

bool RenamePath(const std::string& from, const std::string& to)
{
    const Reached a = Reach(from);
    const Reached b = Reach(to);
    return ::renameat(a.folder, a.rest.c_str(), b.folder, b.rest.c_str()) == 0;
}

bool AccessPath(const std::string& path, int mode)
{
    const Reached at = Reach(path);
    return ::faccessat(at.folder, at.rest.c_str(), mode, 0) == 0;
}

bool MakeFolderTree(const std::string& path, bool* created)
{
    if (created)
        *created = false;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const Reached at = Reach(path);
    // Under a kept folder only the parts below it are made: the folder itself is there (it is open).
    const std::string& rest = at.rest;
    for (size_t pos = rest[0] == '/' ? 1 : 0; pos <= rest.size();) {
        size_t next = rest.find('/', pos);
        if (next == std::string::npos)
            next = rest.size();
        if (next > pos) {
            const std::string prefix = rest.substr(0, next);
            struct stat st {};
            const bool made = ::mkdirat(at.folder, prefix.c_str(), 0700) == 0;
            if (!made &&
                (errno != EEXIST || ::fstatat(at.folder, prefix.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode))) {
                if (errno == EEXIST)
                    errno = ENOTDIR;
                return false;
            }
            if (created)
                *created = made;
        }
        pos = next + 1;
    }
    return true;
}

bool IsFolderPath(const std::string& path)
{
    const Reached at = Reach(path);
    struct stat st {};
    return ::fstatat(at.folder, at.rest.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out)
{
    out.clear();
    const int fd = OpenPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        FolderEntry item{name, PathKind::Missing, 0};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            item.kind = KindOf(st);
            item.written = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        out.push_back(std::move(item));
    }
    ::closedir(dir);
    return true;
}

std::string KeptFolderNote(const std::string& path)
{
    const Reached at = Reach(path);
    if (at.keptName.empty())
        return {};
    struct stat opened {};
    struct stat named {};
    if (::fstat(at.folder, &opened) != 0)
        return {};
    if (::stat(at.keptName.c_str(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        return {};
    // A folder that is gone has no links left; one moved keeps its own.
    return opened.st_nlink == 0 ? " (in a folder removed since the game opened it)"
                                : " (in a folder moved since the game opened it)";
}

} // namespace kx::core
