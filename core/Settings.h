#pragma once
// A settings group that XML files are loaded into: each file's root element becomes one more child.
// A file that cannot be read or parsed leaves the tree as it was.

#include "core/SettingsGroup.h"

#include <functional>
#include <string>

namespace kx::core {

class CSettings : public CSettingsGroup {
public:
    // Supplies the bytes of a content file by its path relative to the game's content; false when missing.
    using ContentReader = std::function<bool(const std::string& path, std::string& bytes)>;

    // Through the content reader (the virtual file system once the application installs it).
    bool LoadXml(const std::string& path);
    // Straight from disk; a relative path is taken from the current directory.
    bool LoadXmlDirect(const std::u16string& path);
    // Parses a document held in memory; the same all-or-nothing rule.
    bool LoadXmlBuffer(const char* data, size_t size);

    // Replaces the content reader for every CSettings; null restores reading files from disk.
    static void SetContentReader(ContentReader reader);
};

} // namespace kx::core
