/*
 * Opens a file for writing with mode 0600, creating it when missing, through one OpenPath call.
 */
#include "core/files/OpenOwnerOnly.h"

#include "core/files/KeptFolders.h"

#include <fcntl.h>

namespace kx::core {

int OpenOwnerOnly(const std::string& path, bool append)
{
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    return OpenPath(path, flags, 0600);
}

} // namespace kx::core
