#pragma once
// Disk work that the virtual file system does not do: paths, folders, enumeration, checksums, gzip.
// Wide paths are UTF-16 with "/" as the separator; on disk they are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::misc {

bool FileExists(std::u16string_view path);
bool CheckExistPath(const std::u16string& path);
// directory joined with file ("." and ".." folded away); an absolute file replaces the directory.
bool PathCombine(std::u16string& out, std::u16string_view directory, std::u16string_view file);
bool IsRelativePath(std::u16string_view path);
// Appends more to buffer with one separator between them, folding "." and ".."; false for an empty result.
bool PathAppend(std::u16string& buffer, std::u16string_view more);
std::u16string AppendPath(const std::u16string& a, const std::u16string& b);
// A current directory longer than 254 characters is refused, as with the fixed buffer of old.
bool GetCurrentDirectoryW(std::u16string& out);
bool SetCurrentDirectoryW(std::u16string_view path);
// Creates every missing folder of the path, owner-only. True only when the last folder was created by this
// call: an existing folder gives false.
bool CreateDirectoryTree(std::u16string_view path);
// Cuts the last "/" or "\" part off in place (see the cases in the tests); false when nothing was cut.
bool RemoveLastPathPart(std::u16string& path);

// Appends the path of every entry matching the mask ("clips/*.xml"; "*" and "?" in the last part, "*.*" is
// everything), files and folders alike, "." and ".." included, in name order.
void EnumDirectory(std::vector<std::u16string>& out, std::u16string_view mask);
using FolderFileCallback = void (*)(void* user, const char* path);
// Calls callback(user, folder + "/" + name) for each file directly inside folder (never a sub-folder),
// in name order. Nothing for an empty folder name.
void EnumFolderFiles(const char* folder, FolderFileCallback callback, void* user);

// CRC-32 over the reflected polynomial 0xEDB88320 with initial value 0 and no final inversion
// ("123456789" gives 0x2DFD2D88).
uint32_t CalcCRC(const void* bytes, size_t count);
// The CRC of bytes that follow those whose CRC is crc: CalcCRC of a whole, fed in pieces.
uint32_t ContinueCRC(uint32_t crc, const void* bytes, size_t count);
// CalcCRC of the whole file; 0xFFFFFFFF when it cannot be mapped (missing or empty).
uint32_t CalcFileCRC(std::u16string_view path);

// gzip (level 6) of a whole file, and back. False when a file cannot be opened, read or written.
bool Compress(std::u16string_view source, std::u16string_view target);
bool Uncompress(std::u16string_view source, std::u16string_view target);

// Never widens access: the folders of player data stay owner-only. Reports success for an existing path so
// that callers go on as before.
bool SetNamedFullAccess(std::u16string_view path, bool inherit);

} // namespace kx::misc
