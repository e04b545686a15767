#include "script/ScriptFiles.h"

#include "core/PackFileSystem.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kx::lua {

namespace {
CScriptFiles::Reader g_reader;
CScriptFiles::Enumerator g_enumerator;

// The virtual file system: language variant and "game.pack" before the disk.
bool ReadThroughFileSystem(const std::string& path, std::string& bytes)
{
    auto& files = kx::core::CPackFileSystem::Instance();
    size_t size = 0;
    const uint8_t* data = files.GetFile(path.c_str(), size);
    if (!data)
        return false;
    bytes.assign(reinterpret_cast<const char*>(data), size);
    files.ReleaseFile(data);
    return true;
}

std::vector<std::string> EnumerateThroughFileSystem(const std::string& prefix)
{
    std::vector<std::string> names;
    kx::core::CPackFileSystem::Instance().EnumFiles(
        prefix.c_str(), [](void* user, const char* name) { static_cast<std::vector<std::string>*>(user)->push_back(name); },
        &names);
    return names;
}
} // namespace

bool CScriptFiles::Read(const std::string& path, std::string& bytes)
{
    return g_reader ? g_reader(path, bytes) : ReadThroughFileSystem(path, bytes);
}

std::vector<std::string> CScriptFiles::Enumerate(const std::string& prefix)
{
    return g_enumerator ? g_enumerator(prefix) : EnumerateThroughFileSystem(prefix);
}

void CScriptFiles::SetReader(Reader reader)
{
    g_reader = std::move(reader);
}

void CScriptFiles::SetEnumerator(Enumerator enumerator)
{
    g_enumerator = std::move(enumerator);
}

int64_t CScriptWatcher::Stamp(const std::string& path)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    return ec ? -1 : static_cast<int64_t>(time.time_since_epoch().count());
}

void CScriptWatcher::Add(const std::string& path)
{
    for (const Entry& e : m_entries)
        if (e.path == path)
            return; // watched once, however often it is loaded
    m_entries.push_back({path, Stamp(path)});
}

bool CScriptWatcher::HasChanges()
{
    for (Entry& e : m_entries) {
        const int64_t now = Stamp(e.path);
        if (now != e.stamp) {
            e.stamp = now;
            if (std::find(m_changed.begin(), m_changed.end(), e.path) == m_changed.end())
                m_changed.push_back(e.path);
        }
    }
    return !m_changed.empty();
}

void CScriptWatcher::Reset()
{
    m_changed.clear();
}

} // namespace kx::lua
