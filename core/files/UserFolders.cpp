/*
 * Finds the user's data and runtime folders from the environment, with fallbacks, and prepares
 * names and folders for use there. An empty path means that no acceptable folder was found.
 */
#include "core/files/UserFolders.h"

#include "core/files/KeptFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::core {

namespace fs = std::filesystem;

fs::path GetUserDataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // Without an absolute HOME, the account's entry in the user database decides.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            home = pw->pw_dir;
        else
            return {};
    }
    return fs::path(home) / ".local" / "share";
}

bool IsPrivateFolder(const fs::path& folder)
{
    struct stat st {};
    // lstat does not follow a link, so a link to a private folder is refused too.
    if (lstat(folder.c_str(), &st) != 0)
        return false;
    // Group and others must have no rights: 0700 passes, while 0750 leaves 050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

fs::path GetUserRuntimeFolder()
{
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/' && IsPrivateFolder(xdg))
        return fs::path(xdg);
    fs::path fallback = fs::path("/tmp") / ("kx-" + std::to_string(getuid()));
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made the folder first to catch our lock and socket: refuse it then.
    return IsPrivateFolder(fallback) ? fallback : fs::path();
}

std::string SanitizePathComponent(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // "a/b\c" becomes "a_b_c"; bytes from 0x80 up, as in UTF-8 text, are kept.
        out.push_back(c == '/' || c == '\\' || u < 0x20 || u == 0x7F ? '_' : c);
    }
    if (out == "." || out == "..")
        out = std::string(out.size(), '_');
    return out;
}

bool CreateOwnerOnlyTree(const fs::path& folder)
{
    if (folder.empty())
        return false;
    return IsFolderPath(folder.string()) || MakeFolderTree(folder.string());
}

} // namespace kx::core
