/*
 * Serves script bytes and file names through two replaceable process-wide hooks, each falling back
 * to the virtual file system on its own, so replacing just the reader leaves the listing on the
 * default.
 */
#include "script/ScriptFiles.h"

#include "core/PackFileSystem.h"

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
    // Null means not found, and bytes keeps its old content; a non-null pointer with size 0 still
    // succeeds and empties it.
    if (!data)
        return false;
    // Copy before the release: afterwards data must not be read.
    bytes.assign(reinterpret_cast<const char*>(data), size);
    files.ReleaseFile(data);
    return true;
}

std::vector<std::string> EnumerateThroughFileSystem(const std::string& prefix)
{
    std::vector<std::string> names;
    // The captureless lambda reaches names through the user pointer; push_back copies each name
    // into its own string.
    kx::core::CPackFileSystem::Instance().EnumFiles(
        prefix.c_str(),
        [](void* user, const char* name) { static_cast<std::vector<std::string>*>(user)->push_back(name); }, &names);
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

void CScriptFiles::SetReader(Reader reader) { g_reader = std::move(reader); }

void CScriptFiles::SetEnumerator(Enumerator enumerator) { g_enumerator = std::move(enumerator); }

} // namespace kx::lua
