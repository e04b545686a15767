#pragma once
// Where the Lua host reads script files from. One seam, so tools and tests can hand the host their own
// files; by default it is the virtual file system.

#include <functional>
#include <string>
#include <vector>

namespace kx::lua {

class CScriptFiles {
public:
    using Reader = std::function<bool(const std::string& path, std::string& bytes)>;
    using Enumerator = std::function<std::vector<std::string>(const std::string& prefix)>;

    // False when the file is not found. A UTF-8 byte-order mark at its start is passed over.
    static bool Read(const std::string& path, std::string& bytes);
    // File names under the prefix as the virtual file system lists them.
    static std::vector<std::string> Enumerate(const std::string& prefix);

    // Replaces the source (null restores the default: the virtual file system).
    static void SetReader(Reader reader);
    static void SetEnumerator(Enumerator enumerator);
};

} // namespace kx::lua
