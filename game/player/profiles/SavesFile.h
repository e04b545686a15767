#pragma once
// "saves.xml" and its checksum file "saves.xml.crc" as one unit that no crash can lose. Before a save
// replaces a pair whose checksum matches, the pair is copied to "saves.xml.bak" and "saves.xml.bak.crc";
// each file is replaced through the safe-write helper. The new checksum is written to "saves.xml.next.crc"
// before the document, so that a kill between the document and "saves.xml.crc" leaves a document that the
// next load can tell from a damaged one: it matches the pending checksum, and the load finishes the save.
// A pair that fails its checksum otherwise, or whose document is not whole, holds what the writer never makes or
// is refused by the reader although the checksum matches, is copied aside under a new name (never deleted) at load
// and never becomes the backup; when the backup pair is good it is loaded and copied back in its place.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kx::misc {
class CXmlWriter;
}

namespace game {

class CSavesFile {
public:
    enum class Source { Main, Backup, None };

    struct Contents {
        // The bytes whose checksum matched; empty when the pair is missing (a new player) or none was good.
        std::string bytes;
        Source source = Source::None;
        // The main pair failed its checksum or could not be read (whatever could be recovered): what is
        // loaded is not what was last written.
        bool damaged = false;
    };
    // Reads a document whose checksum matched, as the loader takes it (source: its path, for what the loader says);
    // empty when it was taken, else why not. Called at most once for each document a load looks at, and only for one
    // that matched its checksum: the check for what the writer makes and the real read are one pass.
    using Reader = std::function<std::string(const std::string& bytes, const std::string& source)>;

    // folder: UTF-8 path of the saves folder.
    explicit CSavesFile(std::string folder);

    // Without a reader, a document is taken when it is what the writer makes (misc::WrittenXmlProblem). When the
    // contents come from a document, the reader has read that one last.
    Contents Read(const Reader& reader = {}) const;
    // Writes the document and then its checksum; false (after a log line) when either could not be written,
    // in which case the previous state still loads.
    bool Write(const kx::misc::CXmlWriter& document) const;

    const std::string& Folder() const { return m_folder; }
    std::string MainPath() const { return m_folder + "/saves.xml"; }
    std::string ChecksumPath() const { return MainPath() + ".crc"; }
    std::string BackupPath() const { return MainPath() + ".bak"; }
    std::string BackupChecksumPath() const { return BackupPath() + ".crc"; }
    // The checksum of the document being written, there only while a save is under way.
    std::string PendingChecksumPath() const { return MainPath() + ".next.crc"; }

    // Tests stop a save after a named step as a kill would ("backup document", "backup checksum", "pending
    // checksum", "document", "checksum"): the hook returns false and Write returns false at once, leaving the
    // files as they are. Process-wide; empty by default.
    using StepHook = std::function<bool(const char* step)>;
    static void SetStepHook(StepHook hook);

    // What saves cut short by a kill leave in the folder: temporaries of the safe writer that are older than
    // this call and not this process's own, and the pairs kept aside beyond the newest KeptAsidePairs (oldest
    // go first). Called at start, before anything is written.
    void RemoveLeftovers() const;
    static constexpr size_t KeptAsidePairs = 3;

    // The stored checksum as the file holds it ("%d"), -1 when it cannot be read.
    static int32_t ReadChecksum(const std::string& path);
    // The checksum of a file's bytes, -1 for a missing or empty file.
    static int32_t Checksum(const std::string& bytes, bool exists);

private:
    struct Pair {
        std::string bytes;
        bool exists = false;
        // The checksum file's text as stored, and its value (-1 when missing).
        std::string checksumText;
        bool checksumExists = false;
        int32_t stored = -1;
        // Why the document cannot be taken, once asked: empty when it can.
        mutable std::optional<std::string> problem;
        bool Good() const;
    };
    Pair ReadPair(const std::string& document, const std::string& checksum) const;
    // Why a pair's document cannot be taken (not whole, beyond what the writer makes, or refused by the reader),
    // found once for each pair; empty when it can.
    const std::string& WhyUnreadable(const Pair& pair, const std::string& source, const Reader& reader) const;
    // Present, matching its checksum and readable.
    bool Usable(const Pair& pair, const std::string& source, const Reader& reader) const;
    // False when the pair could not be copied aside (then nothing may replace it).
    bool KeepAside(const Pair& pair, const std::string& reason) const;
    // A main pair whose checksum file a killed save did not reach, with the checksum it was to get; a main pair
    // without a matching pending checksum comes back as it was. The pending file goes once the pair is settled.
    Pair Settle(Pair main, const Reader& reader) const;
    // The pending checksum, the document and its checksum file in that order; false when any could not be
    // written, or a step hook stopped it. On a failure after the document, restore (when given) goes back in.
    bool WritePair(const std::string& bytes, const std::string& checksumText, const Pair* restore) const;

    std::string m_folder;
};

} // namespace game
