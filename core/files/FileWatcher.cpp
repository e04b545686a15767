#include "core/files/FileWatcher.h"

#include "core/files/FileFunctions.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kx::misc {

namespace {

constexpr auto ThreadPeriod = std::chrono::milliseconds(1000);

std::atomic<bool> g_disabled{false};

uint64_t TickMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// What identifies one version of the file: an editor that saves through a new file and a rename changes the
// inode even when the time stays in the same clock tick.
struct Stamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    bool operator==(const Stamp&) const = default;
};

bool ReadStamp(const std::string& path, Stamp& out)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    out = {int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec), uint64_t(st.st_ino), int64_t(st.st_size)};
    return true;
}

bool CanOpen(const std::string& path)
{
    // A named pipe put in a watched script's place must not hold the watch (nor the game, which waits for it).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

struct CFileWatcher::Entry {
    std::u16string path;
    std::string diskPath;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> changed{false};
    std::atomic<uint64_t> looks{0};
    bool hasHandle = false;
    Stamp lastWrite;
    uint64_t watchTick = 0;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;

    void Run()
    {
        std::unique_lock guard(lock);
        while (!stop) {
            // Stop wakes the sleep at once instead of after the full second.
            if (wake.wait_for(guard, ThreadPeriod, [this] { return stop.load(); }))
                break;
            Stamp now;
            if (ReadStamp(diskPath, now) && !(now == lastWrite)) {
                lastWrite = now;
                changed = true;
            }
            ++looks;
        }
        running = false;
    }

    void RequestStop()
    {
        {
            std::lock_guard guard(lock);
            stop = true;
        }
        wake.notify_all();
    }
};

CFileWatcher::CFileWatcher(bool threaded, unsigned intervalMs) : m_threaded(threaded), m_interval(intervalMs) {}

CFileWatcher::~CFileWatcher() { ClearWatches(true); }

void CFileWatcher::DisableFileWatching(bool disable) { g_disabled = disable; }

bool CFileWatcher::IsFileWatchingDisabled() { return g_disabled; }

bool CFileWatcher::WatchFile(const std::u16string& path, bool changed)
{
    if (g_disabled)
        return false;
    DropFinished();
    // An entry that is stopping watches nothing any more: the path is watched anew.
    for (const auto& e : m_entries)
        if (e->path == path && !e->stop)
            return true;
    auto entry = std::make_shared<Entry>();
    entry->path = path;
    entry->diskPath = core::NarrowPath(path);
    entry->changed = changed;
    m_entries.push_back(entry);
    if (!m_threaded) {
        if (entry->diskPath.empty() || !CanOpen(entry->diskPath) || !ReadStamp(entry->diskPath, entry->lastWrite))
            return false;
        entry->hasHandle = true;
        entry->watchTick = TickMs();
        return true;
    }
    // The first stamp is read here rather than on the new thread: a rewrite right after this call is a change.
    // A file that cannot be read is accepted and never reported.
    if (entry->diskPath.empty() || !CanOpen(entry->diskPath) || !ReadStamp(entry->diskPath, entry->lastWrite))
        return true;
    entry->running = true;
    entry->thread = std::thread([e = entry.get()] { e->Run(); });
    return true;
}

void CFileWatcher::Poll()
{
    const uint64_t now = TickMs();
    for (const auto& e : m_entries) {
        if (!e->hasHandle || e->changed || now < e->watchTick + m_interval)
            continue;
        Stamp stamp;
        if (ReadStamp(e->diskPath, stamp) && !(stamp == e->lastWrite)) {
            e->lastWrite = stamp;
            e->changed = true;
        }
        ++e->looks;
    }
}

uint64_t CFileWatcher::LookCount() const
{
    uint64_t sum = 0;
    for (const auto& e : m_entries)
        sum += e->looks;
    return sum;
}

bool CFileWatcher::IsFilesChanged()
{
    if (!m_threaded)
        Poll();
    for (const auto& e : m_entries)
        if (e->changed)
            return true;
    return false;
}

std::vector<std::u16string> CFileWatcher::GetChangedFiles() const
{
    std::vector<std::u16string> out;
    for (const auto& e : m_entries)
        if (e->changed)
            out.push_back(e->path);
    return out;
}

void CFileWatcher::ResetChanges()
{
    for (const auto& e : m_entries)
        e->changed = false;
}

void CFileWatcher::DropFinished()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& e = **it;
        if (e.stop && !e.running) {
            if (e.thread.joinable())
                e.thread.join();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void CFileWatcher::ClearWatches(bool wait)
{
    for (const auto& e : m_entries)
        e->RequestStop();
    if (m_threaded && !wait)
        return;
    for (const auto& e : m_entries)
        if (e->thread.joinable())
            e->thread.join();
    m_entries.clear();
}

} // namespace kx::misc
