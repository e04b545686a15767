/*
 * Switches a stdio stream to a file by replacing its descriptor with dup2, keeping a duplicate of
 * the old descriptor for Restore. The FILE object stays the same.
 */
#include "core/files/StreamRedirect.h"

#include "core/files/OpenOwnerOnly.h"

#include <fcntl.h>
#include <unistd.h>

namespace kx::core {

bool CStreamRedirect::Redirect(std::FILE* stream, const std::string& path)
{
    Restore();
    const int fd = OpenOwnerOnly(path, false);
    if (fd < 0)
        return false;
    // Text still buffered belongs to the old destination, so it leaves before the switch.
    std::fflush(stream);
    // Above the standard descriptors, and not handed to the programs the game starts.
    const int saved = ::fcntl(::fileno(stream), F_DUPFD_CLOEXEC, 3);
    const bool redirected = saved >= 0 && ::dup2(fd, ::fileno(stream)) >= 0;
    ::close(fd);
    if (!redirected) {
        if (saved >= 0)
            ::close(saved);
        return false;
    }
    m_stream = stream;
    m_saved = saved;
    return true;
}

void CStreamRedirect::Restore()
{
    if (!m_stream)
        return;
    std::fflush(m_stream);
    ::dup2(m_saved, ::fileno(m_stream));
    ::close(m_saved);
    // A null stream marks that nothing is redirected, so a second Restore does nothing.
    m_stream = nullptr;
    m_saved = -1;
}

} // namespace kx::core
