#include "core/time/ThreadWaits.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kx::core {

void CThreadWaits::WatchCallingThread()
{
    // Watched again (another thread closes the next game): the files of the one before go.
    for (int fd : {m_statistics, m_status})
        if (fd >= 0)
            ::close(fd);
    m_statistics = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    m_status = ::open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC);
}

long long CThreadWaits::ForProcessor() const
{
    char text[128];
    const ssize_t n = m_statistics < 0 ? -1 : ::pread(m_statistics, text, sizeof text - 1, 0);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    unsigned long long onProcessor = 0;
    unsigned long long waiting = 0;
    return std::sscanf(text, "%llu %llu", &onProcessor, &waiting) == 2 ? static_cast<long long>(waiting) : -1;
}

long long CThreadWaits::ForDisk() const
{
    char text[1024];
    const ssize_t n = m_status < 0 ? -1 : ::pread(m_status, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // The thread's name (field 2) may hold spaces and parentheses: the fields are counted from its last ')'.
    const char* field = std::strrchr(text, ')');
    for (int index = 2; field && index < 42; ++index)
        field = std::strchr(field + 1, ' ');
    unsigned long long ticks = 0;
    if (!field || std::sscanf(field + 1, "%llu", &ticks) != 1)
        return 0;
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    return ticksPerSecond > 0 ? static_cast<long long>(ticks) * (1000000000LL / ticksPerSecond) : 0;
}

} // namespace kx::core
