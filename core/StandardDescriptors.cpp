#include "core/StandardDescriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kx::core {

void HoldStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", O_RDWR);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

namespace {

// A constructor rather than a hold made on first use: any constructor of ours that makes a descriptor is covered.
__attribute__((constructor(101))) void HoldAtStart() { HoldStandardDescriptors(); }

} // namespace

} // namespace kx::core
