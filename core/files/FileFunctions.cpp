#include "core/files/FileFunctions.h"

#include "core/files/KeptFolders.h"
#include "core/text/TextConversion.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::core {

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
    if (!path || !mode)
        return nullptr;
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p != 't')
            m += *p;
    if (m.empty())
        return nullptr;
    const bool plus = m.find('+') != std::string::npos;
    int flags = 0;
    switch (m[0]) {
    case 'r':
        flags = plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return nullptr;
    }
    const int fd = OpenPath(path, flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, m.c_str());
    if (!f)
        ::close(fd);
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
    const int fd = OpenPath(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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
