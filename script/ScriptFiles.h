#pragma once
// Where the Lua host reads script files from, and how it learns that they changed. One seam, so the
// host does not care whether the bytes come from "game.pack" or from the disk.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kx::lua {

class CScriptFiles {
public:
    using Reader = std::function<bool(const std::string& path, std::string& bytes)>;
    using Enumerator = std::function<std::vector<std::string>(const std::string& prefix)>;

    // False when the file is not found.
    static bool Read(const std::string& path, std::string& bytes);
    // File names under the prefix as the virtual file system lists them.
    static std::vector<std::string> Enumerate(const std::string& prefix);

    // Replaces the source (null restores the default: the virtual file system).
    static void SetReader(Reader reader);
    static void SetEnumerator(Enumerator enumerator);
};

// Watches script files on disk by their last-write time; checked when asked.
class CScriptWatcher {
public:
    void Add(const std::string& path);
    bool HasChanges();
    std::vector<std::string> GetChangedFiles() const { return m_changed; }
    void Reset();

private:
    struct Entry {
        std::string path;
        int64_t stamp;
    };
    static int64_t Stamp(const std::string& path);
    std::vector<Entry> m_entries;
    std::vector<std::string> m_changed;
};

} // namespace kx::lua
