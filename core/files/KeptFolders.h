#pragma once
// The folders the process keeps open (the player's data folder, core/files/FolderLock.h) and the file calls that
// reach what lies in them through the kept descriptor. A path that begins with a kept folder's name is used as the
// pair (the folder's descriptor, the rest of the path), and the rest is resolved beneath the descriptor (openat2's
// RESOLVE_BENEATH, or the same walk a part at a time where the kernel has no openat2): it stays in the folder that
// was opened whatever the folder's name leads to meanwhile (a link swapped in on its way), a ".." or a link below the
// folder that would lead out of it is refused (EXDEV, as is an absolute link there), and it needs no /proc. A link
// that stays in the folder is followed where the call would follow it. The folder's own name may be a link (data
// moved to another disk): it was followed once, when the folder was opened. Every other path is used as it is. Paths
// keep the folder's name throughout, so that what a person or a script reads is a path any program can open.
//
// Any thread may call these. The table keeps a descriptor of its own for each folder: a call under way when its
// folder is forgotten (and the caller's descriptor closed) ends in that folder, never in whatever reuses the number.

#include <cstdint>
#include <string>
#include <vector>

namespace kx::core {

// name: the folder's absolute name, as every path under it is built. The descriptor stays the caller's; it is forgotten
// before it is closed. A process without a descriptor to spare keeps nothing, and the folder is reached by its name.
void KeepFolder(int fd, const std::string& name);
void ForgetFolder(int fd);

// open, with the flags and mode of open(2): a descriptor, or -1 with errno set.
int OpenPath(const std::string& path, int flags, unsigned mode = 0);
// unlink, rename (each path where it lies) and access: false with errno set.
bool RemovePath(const std::string& path);
bool RenamePath(const std::string& from, const std::string& to);
bool AccessPath(const std::string& path, int mode);
// Every missing folder of the path, owner-only, through the kept folder where the path lies in one (nothing above it
// is made). created is set when the last one was made now. False with errno set when a part could not be made or is
// not a folder.
bool MakeFolderTree(const std::string& path, bool* created = nullptr);

// A folder, or a link to one.
bool IsFolderPath(const std::string& path);

// What a folder entry is, the entry itself (a link is a link).
enum class PathKind { Missing, File, Folder, Link, Other };

struct FolderEntry {
    std::string name;
    PathKind kind = PathKind::Missing;
    // The last write, in nanoseconds since the epoch.
    int64_t written = 0;
};
// The entries of a folder ("." and ".." left out), in no order; false when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out);

// The words that follow a path under a kept folder whose name no longer leads to it: " (in a folder removed since the
// game opened it)", " (in a folder moved since the game opened it)"; empty for any other path.
std::string KeptFolderNote(const std::string& path);

} // namespace kx::core
