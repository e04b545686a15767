#include "script/lua/ScriptFiles.h"

#include "core/files/ContentFile.h"

namespace kx::lua {

namespace {
CScriptFiles::Reader g_reader;
CScriptFiles::Enumerator g_enumerator;

// The virtual file system: language variant and "game.pack" before the disk.
bool ReadThroughFileSystem(const std::string& path, std::string& bytes)
{
    return kx::core::CContentFile::ReadText(path, bytes);
}

std::vector<std::string> EnumerateThroughFileSystem(const std::string& prefix)
{
    std::vector<std::string> names;
    kx::core::CContentFile::Enumerate(prefix, [&](std::string_view name) { names.emplace_back(name); });
    return names;
}
} // namespace

bool CScriptFiles::Read(const std::string& path, std::string& bytes)
{
    if (!(g_reader ? g_reader(path, bytes) : ReadThroughFileSystem(path, bytes)))
        return false;
    // Editors on Windows start a UTF-8 file with the byte-order mark. Script text is UTF-8 here (the engine's
    // narrow encoding), so the mark says nothing new; left in, Lua would stop at its first byte as at a typing
    // slip ("unexpected symbol near '\xEF'") without ever naming it.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    return true;
}

std::vector<std::string> CScriptFiles::Enumerate(const std::string& prefix)
{
    return g_enumerator ? g_enumerator(prefix) : EnumerateThroughFileSystem(prefix);
}

void CScriptFiles::SetReader(Reader reader) { g_reader = std::move(reader); }

void CScriptFiles::SetEnumerator(Enumerator enumerator) { g_enumerator = std::move(enumerator); }

} // namespace kx::lua
