#pragma once
// The folder of the running program, where the game's own files lie: from the system's link to the program where
// there is one (/proc), else from the name the program was started by, as a shell found it (a path, or a name looked
// up in PATH).

#include <filesystem>
#include <string>
#include <string_view>

namespace kx::core {

// selfLink: the system's link to the running program. searchPath: PATH's value. Empty, with problem saying why,
// when neither way finds the program.
std::filesystem::path FindExecutableFolder(std::string_view argv0, std::string_view searchPath, std::string& problem,
                                           const std::filesystem::path& selfLink = "/proc/self/exe");

} // namespace kx::core
