/*
 * Finds the folder of the running program in two steps. The link is read first; the start name
 * counts only when that gives no absolute path. A program found by name has its links resolved
 * before its folder is taken. Failure is an empty path with the reason in problem.
 */
#include "core/files/ExecutableFolder.h"

namespace kx::core {

namespace fs = std::filesystem;

namespace {

// The status is that of a link's target, and one execute bit of the three is enough, whether or
// not it applies to this user.
bool IsProgram(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && fs::is_regular_file(status) &&
           (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
               fs::perms::none;
}

fs::path FolderOf(const fs::path& program)
{
    std::error_code ec;
    const fs::path resolved = fs::canonical(program, ec);
    return ec ? fs::path() : resolved.parent_path();
}

// As a shell looks a bare name up: each folder of PATH in turn, an empty entry meaning the working folder.
fs::path FindInSearchPath(std::string_view name, std::string_view searchPath)
{
    // The bound is <= so that the empty entry after a last ":" is tried too: "/bin:" gives "/bin",
    // then at from = 5 the working folder. An empty searchPath tries the working folder once.
    for (size_t from = 0; from <= searchPath.size();) {
        size_t end = searchPath.find(':', from);
        if (end == std::string_view::npos)
            end = searchPath.size();
        const fs::path folder(std::string(searchPath.substr(from, end - from)));
        const fs::path candidate = (folder.empty() ? fs::path(".") : folder) / std::string(name);
        if (IsProgram(candidate))
            return candidate;
        from = end + 1;
    }
    return {};
}

} // namespace

fs::path FindExecutableFolder(std::string_view argv0, std::string_view searchPath, std::string& problem,
                              const fs::path& selfLink)
{
    problem.clear();
    std::error_code ec;
    if (const fs::path exe = fs::read_symlink(selfLink, ec); !ec && exe.is_absolute() && exe.has_parent_path())
        return exe.parent_path();
    const std::string shown = "\"" + std::string(argv0) + "\"";
    if (argv0.empty()) {
        problem = "the program was started without its name, and " + selfLink.string() + " cannot be read";
        return {};
    }
    // A relative argv0 is taken from the working folder of this moment, so the call belongs before
    // anything changes that folder.
    const fs::path program =
        argv0.find('/') != std::string_view::npos ? fs::path(std::string(argv0)) : FindInSearchPath(argv0, searchPath);
    if (program.empty() || !IsProgram(program)) {
        problem = "the program " + shown + " is not found " +
                  (argv0.find('/') != std::string_view::npos ? std::string("from the working folder")
                                                             : std::string("in PATH")) +
                  ", and " + selfLink.string() + " cannot be read";
        return {};
    }
    const fs::path folder = FolderOf(program);
    if (folder.empty())
        problem = "the folder of the program " + shown + " cannot be resolved";
    return folder;
}

} // namespace kx::core
