#pragma once
// Per-user folders of the desktop: where the application keeps its data and where the single-instance lock
// lives. Everything created here is owner-only.

#include <filesystem>
#include <string>

namespace kx::core {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty when neither is known.
std::filesystem::path GetUserDataHome();

// $XDG_RUNTIME_DIR when it is an absolute, owner-only folder of this user; else /tmp/kx-<uid>, created 0700.
// Empty when no safe folder can be had (for example /tmp/kx-<uid> belongs to someone else).
std::filesystem::path GetUserRuntimeFolder();

// A name read from settings made safe as one path component: separators, control characters and the
// names "." and ".." cannot walk out of the parent folder. An empty name stays empty.
std::string SanitizePathComponent(const std::string& name);

// Creates the folder and its missing parents, each new one with mode 0700. True when it exists afterwards.
bool CreateOwnerOnlyTree(const std::filesystem::path& folder);

// True when the folder exists, is a real folder (not a link), belongs to this user and nobody else may
// enter or write it.
bool IsPrivateFolder(const std::filesystem::path& folder);

} // namespace kx::core
