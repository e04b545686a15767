#include "script/ScriptFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kx::lua {

namespace {
CScriptFiles::Reader g_reader;
CScriptFiles::Enumerator g_enumerator;

bool ReadFromDisk(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> EnumerateDisk(const std::string& prefix)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    const size_t slash = prefix.rfind('/');
    const fs::path folder = slash == std::string::npos ? fs::path(".") : fs::path(prefix.substr(0, slash + 1));
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string name = it->path().lexically_normal().generic_string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

bool CScriptFiles::Read(const std::string& path, std::string& bytes)
{
    return g_reader ? g_reader(path, bytes) : ReadFromDisk(path, bytes);
}

std::vector<std::string> CScriptFiles::Enumerate(const std::string& prefix)
{
    return g_enumerator ? g_enumerator(prefix) : EnumerateDisk(prefix);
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
