/*
 * Converts paths between UTF-16 and UTF-8 and puts Windows-style file calls on top of POSIX ones.
 * The wide variants narrow the path first, then go through the narrow variant or straight to the
 * system call. An empty string from the conversion means failure, so they refuse it before any
 * file is touched. Language detection stands apart and reads only the environment.
 */
#include "core/FileFunctions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kx::core {

std::string NarrowPath(std::u16string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char32_t c = path[i];
        // A high surrogate needs a low one right after it: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. An unpaired half fails the whole path.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF)
                return {};
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return {};
        }
        // An embedded NUL would end the C string early and name a shorter path than the caller
        // gave.
        if (c == 0)
            return {};
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string WidePath(std::string_view path)
{
    std::u16string out;
    out.reserve(path.size());
    size_t i = 0;
    while (i < path.size()) {
        const unsigned char b = static_cast<unsigned char>(path[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            return {};
        }
        // The last continuation byte must lie inside the text: a three-byte lead at index 4 of a
        // 6-byte path needs index 6 and fails.
        if (extra && i + extra >= path.size())
            return {};
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(path[i + k]);
            if ((n & 0xC0) != 0x80)
                return {};
            c = (c << 6) | (n & 0x3F);
        }
        i += 1 + extra;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::FILE* OpenFileA(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    // The Windows text flag has no meaning here, so "rt" becomes "r".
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
        return std::fopen(path, m.c_str());
    case 'w':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return nullptr;
    }
    // A new file is readable and writable by its owner alone, which plain fopen cannot ask for,
    // and the descriptor does not pass to programs started with exec. A file that already exists
    // keeps its permissions.
    const int fd = ::open(path, flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, m.c_str());
    // A failed fdopen leaves the descriptor with the caller, so it is closed here or it would
    // leak.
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
    // Mode 0 asks only for existence; 2 adds writing and 4 reading, so 6 needs both.
    int m = F_OK;
    if (mode & 2)
        m |= W_OK;
    if (mode & 4)
        m |= R_OK;
    return ::access(path, m) == 0 ? 0 : -1;
}

int FileAccessW(std::u16string_view path, int mode)
{
    const std::string narrow = NarrowPath(path);
    return narrow.empty() ? -1 : FileAccessA(narrow.c_str(), mode);
}

bool DeleteFile(std::u16string_view path)
{
    const std::string narrow = NarrowPath(path);
    return !narrow.empty() && ::unlink(narrow.c_str()) == 0;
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
    // Counting stops at four letters, enough to refuse a longer run: "de_DE.UTF-8" counts 2 and
    // gives "de", while "C" counts 1 and "POSIX" 4, and both fail.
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
