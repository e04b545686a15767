#pragma once
// Small file functions shared by the file system, the utilities and the writers. Wide paths are UTF-16; on
// disk every path is UTF-8.

#include <cstdio>
#include <string>
#include <string_view>

namespace kx::core {

// Path text for system calls: UTF-16 to UTF-8 and back. Unconvertible text gives an empty string.
std::string NarrowPath(std::u16string_view path);
std::u16string WidePath(std::string_view path);

// fopen, with its modes as the C library here reads them: "r", "w" or "a" first (else EINVAL), then among the next six
// characters "+" to read and write and "x" to refuse a file that is there (EEXIST, its bytes kept); "b", "t" and the
// others change nothing. Files created are owner-only (0600), and only a regular file is opened (OpenRegularFile).
std::FILE* OpenFileA(const char* path, const char* mode);
std::FILE* OpenFileW(std::u16string_view path, const char* mode);
// 0 when the file exists (and grants the access asked by mode: 0 presence, 2 write, 4 read), else -1.
int FileAccessA(const char* path, int mode = 0);
int FileAccessW(std::u16string_view path, int mode = 0);
bool DeleteFile(std::u16string_view path);
// The whole content of a regular file; false (and bytes empty) when it is missing, not a regular file (a
// folder, a device) or cannot be read.
bool ReadRegularFile(const std::string& path, std::string& bytes);

// open(2) of a file the game reads or writes, done only when the path names a regular file (a link is followed to what
// it names). A named pipe, a device or a socket is never waited on nor read: the open does not wait (O_NONBLOCK, taken
// off again for a file) and the descriptor's own fstat decides, so that nothing put in the file's place meanwhile is
// read either. Such a path is named in the log once, with what it is ("properties/gui.xml is a named pipe, not a
// file: it is not read"), and so are a folder and a loop of links. A descriptor, or -1 with errno set (EISDIR for a
// folder, ELOOP for a loop, ENODEV for the others).
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0);
// What path names when it is there and is not a regular file: "a named pipe", "a folder", "a link to /dev/zero, a
// character device", "a loop of links", and under the folder of the player's data "a link to /dev/null out of the
// folder of the player's data, where no link out is followed"; empty for a regular file (or a link to one, where it
// is followed) and for a path that names nothing.
std::string NotAFile(const std::string& path);

// The ISO 639 name of the user's interface language ("en", "ru") from LC_ALL, LC_MESSAGES or LANG, the first
// that is set and not empty. False when none names a language (unset, "C", "POSIX" or not a language name).
bool GetCurrentUserPreferredLanguage(char (&language)[64]);

} // namespace kx::core
