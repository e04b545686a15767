#include "core/files/FileFunctions.h"

#include "core/diag/Logger.h"
#include "core/files/KeptFolders.h"
#include "core/text/TextConversion.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::core {

namespace {

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// What a path of the given mode (what it leads to) is, with the link it is on the way when it is one: the maker sees
// "/dev/zero" where the link's name alone would look like any file.
std::string Described(const std::string& path, mode_t mode)
{
    struct stat own {};
    if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n > 0)
            return "a link to " + std::string(target, size_t(n)) + ", " + KindOf(mode);
    }
    return KindOf(mode);
}

// A link that leads, through itself or others, back to where it started: the system says only ELOOP.
constexpr const char* LinkLoop = "a loop of links";

bool IsLinkLoop(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 && errno == ELOOP;
}

// Under the folder of the player's data no link that leads out of it is followed (core/files/KeptFolders.h): one in
// a file's place, or on its way, is named with where it leads.
std::string LinkOut(const std::string& path)
{
    struct stat own {};
    char target[PATH_MAX];
    const ssize_t n = ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode)
                          ? ::readlink(path.c_str(), target, sizeof target - 1)
                          : -1;
    const std::string what = n > 0 ? "a link to " + std::string(target, size_t(n)) : "in a folder reached by a link";
    return what + " out of the folder of the player's data, where no link out is followed";
}

bool LeadsOut(const std::string& path) { return !AccessPath(path, F_OK) && errno == EXDEV; }

// Each path once in a run: a file the game asks for at every frame would fill the log.
void SayNotAFile(const std::string& path, const std::string& what)
{
    static std::mutex lock;
    static std::set<std::string> said;
    {
        const std::lock_guard guard(lock);
        if (said.size() >= 256 || !said.insert(path).second)
            return;
    }
    KX_LOG("files", diag::LogError, "%s is %s, not a file: it is not read", path.c_str(), what.c_str());
}

} // namespace

int OpenRegularFile(const std::string& path, int flags, unsigned mode)
{
    const int fd = OpenPath(path, flags | O_NONBLOCK, mode);
    if (fd < 0) {
        // A socket is not opened at all (ENXIO), nor a pipe for writing without a reader: named all the same.
        const int error = errno;
        // With O_NOFOLLOW, ELOOP is the link refused, not a loop.
        if (error == ELOOP && !(flags & O_NOFOLLOW) && IsLinkLoop(path)) {
            SayNotAFile(path, LinkLoop);
            errno = ELOOP;
            return -1;
        }
        if (error == EXDEV) {
            SayNotAFile(path, LinkOut(path));
            errno = EXDEV;
            return -1;
        }
        struct stat st {};
        const bool other =
            error != ENOENT && error != ENOTDIR && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        if (other)
            SayNotAFile(path, Described(path, st.st_mode));
        errno = !other ? error : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool stated = st.st_mode != 0;
        ::close(fd);
        if (stated)
            SayNotAFile(path, Described(path, st.st_mode));
        errno = stated && S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string NotAFile(const std::string& path)
{
    struct stat st {};
    if (path.empty())
        return {};
    if (LeadsOut(path))
        return LinkOut(path);
    if (::stat(path.c_str(), &st) != 0)
        return errno == ELOOP ? LinkLoop : std::string();
    if (S_ISREG(st.st_mode))
        return {};
    return Described(path, st.st_mode);
}

std::string NarrowPath(std::u16string_view path)
{
    // An embedded zero would silently shorten the path the system sees.
    if (path.find(u'\0') != std::u16string_view::npos)
        return {};
    return misc::WideToUtf8(path);
}

std::u16string WidePath(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return {};
    return misc::Utf8ToWide(path);
}

std::FILE* OpenFileA(const char* path, const char* mode)
{
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    // The stream's own mode for each start, without and with "+".
    static constexpr const char* kStreamModes[3][2] = {{"r", "r+"}, {"w", "w+"}, {"a", "a+"}};
    static constexpr int kFlags[3] = {0, O_CREAT | O_TRUNC, O_CREAT | O_APPEND};
    static constexpr char kStarts[] = "rwa";
    const char* start = mode[0] ? std::strchr(kStarts, mode[0]) : nullptr;
    if (!start) {
        errno = EINVAL;
        return nullptr;
    }
    const auto kind = size_t(start - kStarts);
    bool update = false;
    int flags = kFlags[kind];
    for (int i = 1; i < 7 && mode[i]; ++i) {
        if (mode[i] == '+')
            update = true;
        else if (mode[i] == 'x')
            flags |= O_EXCL;
    }
    const int access = update ? O_RDWR : kind == 0 ? O_RDONLY : O_WRONLY;
    const int fd = OpenRegularFile(path, access | flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, kStreamModes[kind][update]);
    if (!f) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

std::FILE* OpenFileW(std::u16string_view path, const char* mode)
{
    const std::string narrow = NarrowPath(path);
    return narrow.empty() ? nullptr : OpenFileA(narrow.c_str(), mode);
}

int FileAccessA(const char* path, int mode)
{
    if (!path)
        return -1;
    int m = F_OK;
    if (mode & 2)
        m |= W_OK;
    if (mode & 4)
        m |= R_OK;
    return AccessPath(path, m) ? 0 : -1;
}

int FileAccessW(std::u16string_view path, int mode)
{
    const std::string narrow = NarrowPath(path);
    return narrow.empty() ? -1 : FileAccessA(narrow.c_str(), mode);
}

bool DeleteFile(std::u16string_view path)
{
    const std::string narrow = NarrowPath(path);
    return !narrow.empty() && RemovePath(narrow);
}

bool ReadRegularFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool GetCurrentUserPreferredLanguage(char (&language)[64])
{
    language[0] = 0;
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value)
        return false;
    // "ll_CC.encoding@modifier": the language is the leading run of letters. It becomes part of file paths
    // ("!langs/<language>/"), so anything but 2 or 3 ASCII letters is refused.
    size_t n = 0;
    while (value[n] && std::isalpha(static_cast<unsigned char>(value[n])) && n < 4)
        ++n;
    const char end = value[n];
    if (n < 2 || n > 3 || (end && end != '_' && end != '.' && end != '@' && end != '-'))
        return false;
    for (size_t i = 0; i < n; ++i)
        language[i] = char(std::tolower(static_cast<unsigned char>(value[i])));
    language[n] = 0;
    return true;
}

} // namespace kx::core
