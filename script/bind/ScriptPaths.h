#pragma once
// Where files named by scripts may be: inside the game folder (the working directory when first asked),
// the application's data folder, or a folder the host program added. A path is checked after ".." is
// folded and the symbolic links of its existing part are followed, so a crafted path or link cannot
// lead a script's file call outside these folders.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kxbind {

void AddScriptFileRoot(const std::filesystem::path& folder);

// The resolved path, or nothing (with one log line) when it is empty or leads outside every root.
std::optional<std::filesystem::path> ResolveScriptPath(std::u16string_view path);
// The same, as the UTF-16 path the engine's file functions take; empty when refused.
std::u16string ScriptPathW(std::u16string_view path);

} // namespace kxbind
