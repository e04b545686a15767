/*
 * Decides whether a path named by a script may be used. ResolveScriptPath makes the path absolute
 * and canonical, then accepts it if it lies within a folder kept in Roots or within the
 * application's data folder; anything else is logged and refused. ScriptPathW gives the same
 * answer as UTF-16 text.
 */
#include "script/bind/ScriptPaths.h"

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"

#include <algorithm>
#include <vector>

namespace kxbind {

namespace fs = std::filesystem;

namespace {

// An empty result stands for failure: IsWithin rejects an empty root, and ResolveScriptPath
// refuses an empty path.
fs::path Canonical(const fs::path& p)
{
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? fs::path() : c;
}

// Filled on first use, so a later change of working directory leaves the first root as it was.
std::vector<fs::path>& Roots()
{
    static std::vector<fs::path> roots = [] {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        std::vector<fs::path> r;
        if (!ec)
            r.push_back(Canonical(cwd));
        return r;
    }();
    return roots;
}

// Compares whole components, not characters: /game2/a is outside /game, since game2 differs from
// game.
bool IsWithin(const fs::path& p, const fs::path& root)
{
    if (root.empty())
        return false;
    auto pi = p.begin();
    for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
        if (ri->empty() && std::next(ri) == root.end())
            break; // a trailing separator
        if (pi == p.end() || *pi != *ri)
            return false;
    }
    return true;
}

} // namespace

void AddScriptFileRoot(const fs::path& folder)
{
    const fs::path c = Canonical(folder);
    if (!c.empty() && std::find(Roots().begin(), Roots().end(), c) == Roots().end())
        Roots().push_back(c);
}

std::optional<fs::path> ResolveScriptPath(std::u16string_view path)
{
    const std::string narrow = kx::core::NarrowPath(path);
    // A zero inside the text would cut the path the system sees short of the path checked here.
    if (narrow.empty() || narrow.find('\0') != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    fs::path full = fs::path(narrow);
    if (full.is_relative())
        full = fs::current_path(ec) / full;
    const fs::path real = Canonical(full);
    if (!real.empty()) {
        for (const fs::path& root : Roots())
            if (IsWithin(real, root))
                return real;
        // Asked for on each call instead of being kept in Roots, so the folder may become known or
        // change later.
        if (kx::core::CApplication* app = kx::core::CApplication::Instance())
            if (!app->GetAppDataFolder().empty() && IsWithin(real, Canonical(app->GetAppDataFolder())))
                return real;
    }
    KX_LOG("lua", kx::diag::LogWarning, "script file access refused outside the game's folders: %s", narrow.c_str());
    return std::nullopt;
}

std::u16string ScriptPathW(std::u16string_view path)
{
    const std::optional<fs::path> real = ResolveScriptPath(path);
    return real ? kx::core::WidePath(real->string()) : std::u16string();
}

} // namespace kxbind
