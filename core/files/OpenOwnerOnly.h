#pragma once
// A file the engine keeps open and writes over time (the log, a redirected stream), as opposed to one written whole
// through core/files/SafeFileWriter.h.

#include <string>

namespace kx::core {

// Owner-only, refused through a link, emptied unless append. Returns a descriptor or -1 (errno says why).
int OpenOwnerOnly(const std::string& path, bool append);

} // namespace kx::core
