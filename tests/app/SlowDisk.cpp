// Preloaded into the game by kxgame_stop_test.sh as a disk that other programs keep busy, without the load: while the
// folder named by KX_SLOW_DISK holds no file "go", flushing a new "saves.xml" to the disk (the safe writer's temporary
// file) waits, with the file "waiting" made there for the test to see.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool IsNewSaves(int fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return std::strstr(path, "/saves.xml.tmp.") != nullptr;
}

void WaitForTheDisk(const std::string& folder)
{
    const std::string go = folder + "/go";
    if (::access(go.c_str(), F_OK) == 0)
        return;
    const int waiting = ::open((folder + "/waiting").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (waiting >= 0)
        ::close(waiting);
    while (::access(go.c_str(), F_OK) != 0)
        ::usleep(10000);
}

} // namespace

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const int saved = errno;
    if (const char* folder = std::getenv("KX_SLOW_DISK"); folder && IsNewSaves(fd))
        WaitForTheDisk(folder);
    errno = saved;
    return real ? real(fd) : (errno = ENOSYS, -1);
}
