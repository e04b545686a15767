#pragma once
// Read-only memory-mapped files. At most MaxMappedFiles views exist at once, across all callers.

#include <cstddef>
#include <string_view>

namespace kx::core {

inline constexpr int MaxMappedFiles = 256;

// Maps the whole file read-only and stores its size; null when the file is missing, empty, not a regular file,
// cannot be mapped, or every slot is taken.
const void* MapFileA(const char* path, size_t& size);
const void* MapFileW(std::u16string_view path, size_t& size);
// Unmaps a view returned by MapFileA/MapFileW and frees its slot; any other address is ignored.
void UnmapFile(const void* address);
// Number of slots in use (diagnostics and tests).
int MappedFileCount();

} // namespace kx::core
