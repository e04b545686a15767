#pragma once
// A settings group that XML files are loaded into: each file's root element becomes one more child.
// A file that cannot be read or parsed leaves the tree as it was.

#include "core/settings/SettingsGroup.h"

#include <functional>
#include <string>
#include <string_view>

namespace kx::core {

class CSettings : public CSettingsGroup {
public:
    // Supplies the bytes of a content file by its path relative to the game's content; false when missing.
    using ContentReader = std::function<bool(const std::string& path, std::string& bytes)>;

    // The largest property file LoadXml reads; a larger one is refused (with a message box when the reader says so).
    static constexpr size_t MaxPropertyFileBytes = size_t(64) << 20;
    // Whether a property file that its own reader reads (the strings, sounds, pictures and fonts declared) keeps the
    // same bound: one over it is named on channel, as an error, and is not read.
    static bool FitsPropertyLimit(std::string_view path, size_t size, const char* channel);

    // Who names a file that is missing or cannot be read whole (cut short, not readable, over the size): the
    // reader, in the log (a box for the size), or a caller who says what follows from it, from the report in
    // GetLastLoad (a file cut short is then not kept either way, and the caller's one message names it).
    enum class Faults { Said, ToCaller };

    // Through the content reader: the virtual file system unless a caller installs another.
    bool LoadXml(const std::string& path, Faults faults = Faults::Said);
    // The same for a file a game may leave out: its absence is one information line, not an error.
    bool LoadOptionalXml(const std::string& path);
    // Straight from disk; a relative path is taken from the current directory.
    bool LoadXmlDirect(const std::u16string& path);
    // Parses a document held in memory. A document that cannot be read leaves the tree as it was; one cut short
    // adds the groups read before the cut, with one warning naming it (name), unless its faults go to the caller.
    bool LoadXmlBuffer(const char* data, size_t size, std::string_view name = "(buffer)", Faults faults = Faults::Said);
    // A document the game wrote itself (the player's saves and options), checked and read in one pass as the writer
    // makes it (misc::ParseWrittenXml): empty when it was read and added, else why it cannot be taken (the tree as it
    // was). Logs nothing; name is the source its groups remember.
    std::string LoadWrittenXml(std::string_view document, std::string_view name);

    // Replaces the content reader for every CSettings; null restores the virtual file system.
    static void SetContentReader(ContentReader reader);

    // The path (or buffer name) of the document that group's top element was read from; the top element's name
    // when the tree was not read from a document.
    static std::string SourceOf(const CSettingsGroup& group);
    // The line of that group's start tag in its document, kept as it was read; 0 when the group was not read from
    // a document.
    static int LineOf(const CSettingsGroup& group);

    // How the last load went, for a caller to whom a damaged file is fatal: no file (or an empty one), or the
    // problem in the log's words (empty when the document was read whole).
    struct LoadReport {
        bool missing = false;
        bool endedEarly = false;
        std::string problem;
    };
    const LoadReport& GetLastLoad() const { return m_lastLoad; }

private:
    LoadReport m_lastLoad;
};

} // namespace kx::core
