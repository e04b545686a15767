/*
 * Admits one running copy per product and runtime folder through an exclusive lock on a file. The
 * holder also listens on a local datagram socket, where a refused copy leaves a request to raise
 * the window; the holder sees it only by calling PollRaiseRequest. Trouble with the folder, the
 * lock file or the socket is no reason to refuse: Acquire then still returns true.
 */
#include "platform/posix/SingleInstance.h"

#include "core/diag/Logger.h"
#include "core/files/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kx::platform {

namespace {

// The socket path must fit sockaddr_un; long product names are cut (the lock file keeps the whole name).
std::string SocketName(const std::string& product)
{
    // The cut leaves at most 65 bytes with the suffix, and the rest of the address for the folder.
    std::string name = "Notify" + product;
    if (name.size() > 60)
        name.resize(60);
    return name + ".sock";
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The terminating zero needs a byte too, so a path that exactly fills the array is refused.
    if (text.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

CSingleInstance::~CSingleInstance() { Release(); }

bool CSingleInstance::Acquire(const std::string& rawProduct, const std::filesystem::path& runtimeFolder)
{
    // flock ties the lock to the opened file, so a lock still held from an earlier call would make
    // this one refuse itself.
    Release();
    const std::string product = core::SanitizePathComponent(rawProduct);
    if (runtimeFolder.empty()) {
        KX_LOG("app", diag::LogWarning, "no private runtime folder: the single-instance check is skipped");
        return true;
    }
    const std::filesystem::path lockPath = runtimeFolder / (product + "MutexKX");
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock after this process ends.
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        KX_LOG("app", diag::LogWarning, "cannot open the instance lock %s: %s", lockPath.c_str(), std::strerror(errno));
        return true;
    }
    m_socketPath = runtimeFolder / SocketName(product);
    sockaddr_un address{};
    // A path that is too long costs only the raise requests; the lock works without it.
    const bool addressOk = FillAddress(m_socketPath, address);

    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        m_socketPath.clear();
        if (addressOk) {
            const int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (sender >= 0) {
                // Best effort: the result is ignored, and MSG_DONTWAIT keeps a full queue from
                // stalling the exit.
                sendto(sender, RaiseRequest, std::strlen(RaiseRequest), MSG_DONTWAIT,
                       reinterpret_cast<const sockaddr*>(&address), sizeof(address));
                close(sender);
            }
        }
        return false;
    }
    m_lockFd = fd;

    // We hold the lock, so a socket file left behind belongs to a copy that is gone.
    if (addressOk) {
        // bind fails on a path that exists, even when nobody listens there.
        unlink(m_socketPath.c_str());
        m_socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_socketFd >= 0 && bind(m_socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            chmod(m_socketPath.c_str(), 0600);
        } else {
            KX_LOG("app", diag::LogWarning, "cannot listen for raise requests: %s", std::strerror(errno));
            if (m_socketFd >= 0)
                close(m_socketFd);
            m_socketFd = -1;
            m_socketPath.clear();
        }
    } else {
        m_socketPath.clear();
    }
    return true;
}

bool CSingleInstance::PollRaiseRequest()
{
    if (m_socketFd < 0)
        return false;
    bool raise = false;
    char buffer[64];
    for (;;) {
        const ssize_t n = recv(m_socketFd, buffer, sizeof(buffer), MSG_DONTWAIT);
        // An empty queue ends the loop, so several waiting requests are drained in one call and
        // answered once.
        if (n < 0)
            break;
        if (static_cast<size_t>(n) == std::strlen(RaiseRequest) && std::memcmp(buffer, RaiseRequest, n) == 0)
            raise = true;
    }
    return raise;
}

void CSingleInstance::Release()
{
    // The socket file goes while the lock is still held; after the lock is dropped, the same path
    // could already belong to a new copy.
    if (m_socketFd >= 0) {
        close(m_socketFd);
        m_socketFd = -1;
        unlink(m_socketPath.c_str());
    }
    m_socketPath.clear();
    if (m_lockFd >= 0) {
        // The lock file stays: removing it would let a third copy lock a fresh file while a second one still
        // holds the old one.
        close(m_lockFd);
        m_lockFd = -1;
    }
}

} // namespace kx::platform
