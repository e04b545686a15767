#include "core/files/KeptFolders.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace kx::core {

namespace {

// As many links as the kernel follows in one path before it says ELOOP.
constexpr int kMaxLinks = 40;

class CDescriptor {
public:
    explicit CDescriptor(int fd = -1) : m_fd(fd) {}
    ~CDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CDescriptor(CDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    CDescriptor& operator=(CDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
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

// A path as the table sees it: the kept folder it lies in and the rest of it ("." for the folder itself), or no
// folder and the whole path.
struct Reached {
    KeptDescriptor kept;
    std::string rest;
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
        return {nullptr, path, {}};
    size_t from = best->name.size();
    while (from < path.size() && path[from] == '/')
        ++from;
    return {best->own, from < path.size() ? path.substr(from) : std::string("."), best->name};
}

// A link's text; false with errno set when the name is no link (EINVAL), is missing or cannot be read. The name ""
// reads the link a descriptor opened with O_PATH | O_NOFOLLOW stands for.
bool ReadLink(int folder, const std::string& name, std::string& target)
{
    char text[PATH_MAX];
    const ssize_t n = ::readlinkat(folder, name.c_str(), text, sizeof text);
    if (n >= ssize_t(sizeof text))
        errno = ENAMETOOLONG;
    if (n <= 0 || n >= ssize_t(sizeof text))
        return false;
    target.assign(text, size_t(n));
    return true;
}

std::deque<std::string> Parts(const std::string& path)
{
    std::deque<std::string> parts;
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find('/', from);
        if (to == std::string::npos)
            to = path.size();
        if (to > from)
            parts.push_back(path.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

// openat2's walk done a part at a time, for a kernel without it: each part opened from the folder before it with
// O_NOFOLLOW, a link's text walked in its place (relative to the folder that holds it; an absolute one refused),
// ".." taken back along the folders opened and never above the kept folder. What it allows and refuses is what
// RESOLVE_BENEATH does.
CDescriptor WalkBeneath(int root, const std::string& path)
{
    std::vector<CDescriptor> opened;
    std::deque<std::string> parts = Parts(path);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            if (opened.empty()) {
                errno = EXDEV;
                return CDescriptor();
            }
            opened.pop_back();
            continue;
        }
        CDescriptor next(
            ::openat(opened.empty() ? root : opened.back().Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (next.Get() < 0 || ::fstat(next.Get(), &st) != 0)
            return CDescriptor();
        if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (++links > kMaxLinks) {
                errno = ELOOP;
                return CDescriptor();
            }
            if (!ReadLink(next.Get(), "", target))
                return CDescriptor();
            if (target[0] == '/') {
                errno = EXDEV;
                return CDescriptor();
            }
            const std::deque<std::string> more = Parts(target);
            parts.insert(parts.begin(), more.begin(), more.end());
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return CDescriptor();
        }
        opened.push_back(std::move(next));
    }
    if (opened.empty())
        return CDescriptor(::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return std::move(opened.back());
}

std::atomic<bool> g_withoutOpenat2{false};

// A folder below root (root itself for "."), opened for use as the folder of *at calls; invalid with errno set when
// the walk would leave root (EXDEV), meets too many links (ELOOP) or fails.
CDescriptor OpenFolderBeneath(int root, const std::string& path)
{
    if (!g_withoutOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        // EAGAIN: a rename elsewhere raced a ".." of the walk, which the kernel then will not vouch for.
        for (int tries = 0;; ++tries) {
            const long fd = ::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
            if (fd >= 0)
                return CDescriptor(int(fd));
            if (errno == ENOSYS)
                break;
            if (errno != EAGAIN || tries == 8)
                return CDescriptor();
        }
        g_withoutOpenat2 = true;
    }
    return WalkBeneath(root, path);
}

// Where a path ends, for one *at call: the folder that holds its last part, and that part. Under a kept folder the
// folder is opened beneath it and the part is one name, never "..": the call stays in the kept folder. With follow,
// a link there is followed as any on the way is, until the name is no link; the call then takes the name with
// O_NOFOLLOW or AT_SYMLINK_NOFOLLOW (nofollow), so that a link swapped in meanwhile is refused, not followed.
struct Place {
    KeptDescriptor kept; // keeps the kept folder open for the call
    CDescriptor opened;
    int folder = AT_FDCWD;
    std::string name;
    int nofollow = 0;
    int atNofollow = 0;
};

// A path under no kept folder is the working folder's and the whole path, for the calls as they always were.

bool Locate(const std::string& path, bool follow, Place& place)
{
    Reached at = Reach(path);
    if (!at.kept) {
        place.name = path;
        return true;
    }
    place.kept = std::move(at.kept);
    place.nofollow = O_NOFOLLOW;
    place.atNofollow = AT_SYMLINK_NOFOLLOW;
    std::string rest = std::move(at.rest);
    for (int links = 0;; ++links) {
        while (rest.size() > 1 && rest.back() == '/')
            rest.pop_back();
        const size_t slash = rest.rfind('/');
        const std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
        const bool whole = name == "." || name == "..";
        const std::string folder = whole ? rest : slash == std::string::npos ? "." : rest.substr(0, slash);
        place.opened = OpenFolderBeneath(place.kept->Get(), folder);
        if (place.opened.Get() < 0)
            return false;
        place.folder = place.opened.Get();
        place.name = whole ? "." : name;
        std::string target;
        if (!follow || whole || !ReadLink(place.folder, name, target))
            return true;
        if (links == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        if (target[0] == '/') {
            errno = EXDEV;
            return false;
        }
        rest = (slash == std::string::npos ? std::string() : rest.substr(0, slash + 1)) + target;
    }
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

bool IsFolder(const Place& at)
{
    struct stat st {};
    return ::fstatat(at.folder, at.name.c_str(), &st, at.atNofollow) == 0 && S_ISDIR(st.st_mode);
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
    Place at;
    if (!Locate(path, (flags & O_NOFOLLOW) == 0, at))
        return -1;
    return ::openat(at.folder, at.name.c_str(), flags | at.nofollow, mode_t(mode));
}

bool RemovePath(const std::string& path)
{
    Place at;
    return Locate(path, false, at) && ::unlinkat(at.folder, at.name.c_str(), 0) == 0;
}

bool RenamePath(const std::string& from, const std::string& to)
{
    Place a;
    Place b;
    return Locate(from, false, a) && Locate(to, false, b) &&
           ::renameat(a.folder, a.name.c_str(), b.folder, b.name.c_str()) == 0;
}

bool AccessPath(const std::string& path, int mode)
{
    Place at;
    return Locate(path, true, at) && ::faccessat(at.folder, at.name.c_str(), mode, at.atNofollow) == 0;
}

bool MakeFolderTree(const std::string& path, bool* created)
{
    if (created)
        *created = false;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // Under a kept folder only the parts below it are made: the folder itself is there (it is open). Each part is
    // reached from the start again, beneath the kept folder, as the one before it may have been a link.
    const Reached reached = Reach(path);
    const std::string base = reached.kept ? reached.keptName + "/" : std::string();
    const std::string& rest = reached.rest;
    for (size_t pos = rest[0] == '/' ? 1 : 0; pos <= rest.size();) {
        size_t next = rest.find('/', pos);
        if (next == std::string::npos)
            next = rest.size();
        if (next > pos) {
            const std::string prefix = base + rest.substr(0, next);
            Place entry;
            if (!Locate(prefix, false, entry))
                return false;
            const bool made = ::mkdirat(entry.folder, entry.name.c_str(), 0700) == 0;
            if (!made) {
                const int error = errno;
                Place target;
                if (error != EEXIST || !Locate(prefix, true, target) || !IsFolder(target)) {
                    errno = error == EEXIST ? ENOTDIR : error;
                    return false;
                }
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
    Place at;
    return Locate(path, true, at) && IsFolder(at);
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
    if (!at.kept)
        return {};
    struct stat opened {};
    struct stat named {};
    if (::fstat(at.kept->Get(), &opened) != 0)
        return {};
    if (::stat(at.keptName.c_str(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        return {};
    // A folder that is gone has no links left; one moved keeps its own.
    return opened.st_nlink == 0 ? " (in a folder removed since the game opened it)"
                                : " (in a folder moved since the game opened it)";
}

} // namespace kx::core
