#pragma once
// Notices that watched files were rewritten, so that scripts can be reloaded while the game runs. Threaded
// mode polls each file once a second on its own thread; polled mode looks when the owner asks.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace kx::misc {

class CFileWatcher {
public:
    CFileWatcher(bool threaded, unsigned intervalMs);
    ~CFileWatcher();
    CFileWatcher(const CFileWatcher&) = delete;
    CFileWatcher& operator=(const CFileWatcher&) = delete;

    // Switches watching off (or on) for every watcher; WatchFile then refuses.
    static void DisableFileWatching(bool disable);
    static bool IsFileWatchingDisabled();

    // False when watching is disabled, and in polled mode when the file cannot be opened. An equal path
    // already watched is kept as it is.
    bool WatchFile(const std::u16string& path, bool changed = false);
    bool IsFilesChanged();
    std::vector<std::u16string> GetChangedFiles() const;
    void ResetChanges();
    // Stops every entry. With wait (or in polled mode) the entries are removed once their threads ended;
    // without wait in threaded mode the call returns at once and finished entries are dropped later.
    void ClearWatches(bool wait);

    size_t WatchCount() const { return m_entries.size(); }
    // How many times the entries looked at their files so far, so that a caller can wait for the next look
    // instead of for a time.
    uint64_t LookCount() const;

private:
    struct Entry;
    void Poll();
    void DropFinished();

    std::list<std::shared_ptr<Entry>> m_entries;
    bool m_threaded;
    unsigned m_interval;
};

} // namespace kx::misc
