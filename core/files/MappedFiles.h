#pragma once
// Read-only memory-mapped files. At most MaxMappedFiles views exist at once, across all callers.

#include <cstddef>
#include <string_view>

namespace kx::core {

inline constexpr int MaxMappedFiles = 256;
// Files up to this size are read into an owned buffer instead of being mapped: tearing down a mapping costs far
// more than copying a small file, and most content files are small.
inline constexpr size_t MaxReadIntoMemorySize = size_t(1) << 20;

// Maps the whole file read-only and stores its size; null when the file is missing, empty, not a regular file,
// cannot be mapped or read, or every slot is taken. Files of at most readLimit bytes come as an owned copy that
// takes a slot just like a mapping; pass 0 to always map.
const void* MapFileA(const char* path, size_t& size, size_t readLimit = MaxReadIntoMemorySize);
const void* MapFileW(std::u16string_view path, size_t& size, size_t readLimit = MaxReadIntoMemorySize);
// Unmaps (or frees) a view returned by MapFileA/MapFileW and frees its slot; any other address is ignored.
void UnmapFile(const void* address);
// Number of slots in use (diagnostics and tests).
int MappedFileCount();

} // namespace kx::core
