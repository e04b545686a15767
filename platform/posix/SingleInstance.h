#pragma once
// One running copy per user and product: an flock'ed lock file in the user's runtime folder, and a datagram
// socket beside it on which the running copy hears "come to the front" and nothing else.

#include <filesystem>
#include <string>

namespace kx::platform {

class CSingleInstance {
public:
    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True for the first instance (which then listens for raise requests); false when another instance holds
    // the lock, after it has been asked to come to the front. A product without a usable runtime folder is
    // let through with a log line: refusing to start would be worse than a second copy.
    bool Acquire(const std::string& product, const std::filesystem::path& runtimeFolder);

    // True when at least one raise request arrived since the last call. Never blocks.
    bool PollRaiseRequest();

    // Drops the lock and the socket.
    void Release();

    bool IsHolder() const { return m_lockFd >= 0; }

    static constexpr const char* RaiseRequest = "raise";

private:
    int m_lockFd = -1;
    int m_socketFd = -1;
    std::filesystem::path m_socketPath;
};

} // namespace kx::platform
