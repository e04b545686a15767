#include "game/player/profiles/SavesFile.h"

#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/FileUtils.h"
#include "core/files/KeptFolders.h"
#include "core/files/SafeFileWriter.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "game/player/KeptAside.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace game {

namespace core = kx::core;

namespace {

// As "%d" reads it: leading blanks, a sign and digits; anything else is no checksum.
bool ParseChecksum(const std::string& text, int32_t& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

std::string ChecksumText(int32_t checksum)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", checksum);
    return text;
}

CSavesFile::StepHook& Hook()
{
    static CSavesFile::StepHook hook;
    return hook;
}

// False when a test's hook stops the save here.
bool Continue(const char* step) { return !Hook() || Hook()(step); }

} // namespace

// Without a folder the files lie in the working directory, never at the root.
CSavesFile::CSavesFile(std::string folder) : m_folder(folder.empty() ? "." : std::move(folder)) {}

void CSavesFile::SetStepHook(StepHook hook) { Hook() = std::move(hook); }

int32_t CSavesFile::Checksum(const std::string& bytes, bool exists)
{
    // The file checksum of old maps the file: a missing or empty one gives -1.
    if (!exists || bytes.empty())
        return -1;
    return int32_t(kx::misc::CalcCRC(bytes.data(), bytes.size()));
}

int32_t CSavesFile::ReadChecksum(const std::string& path)
{
    std::string text;
    int32_t value = -1;
    if (core::ReadRegularFile(path, text))
        ParseChecksum(text, value);
    return value;
}

bool CSavesFile::Pair::Good() const { return Checksum(bytes, exists) == stored; }

CSavesFile::Pair CSavesFile::ReadPair(const std::string& document, const std::string& checksum) const
{
    Pair pair;
    pair.exists = core::ReadRegularFile(document, pair.bytes);
    pair.checksumExists = core::ReadRegularFile(checksum, pair.checksumText);
    if (pair.checksumExists)
        ParseChecksum(pair.checksumText, pair.stored);
    return pair;
}

const std::string& CSavesFile::WhyUnreadable(const Pair& pair, const std::string& source, const Reader& reader) const
{
    // A matching checksum says only that the bytes are those a save wrote, or those someone wrote with their
    // checksum: a document cut short or holding what the writer never makes (a document type, entities) is read
    // as damaged, or the next save would write over it with what little the reader made of it.
    if (!pair.problem)
        pair.problem = reader ? reader(pair.bytes, source) : kx::misc::WrittenXmlProblem(pair.bytes);
    return *pair.problem;
}

bool CSavesFile::Usable(const Pair& pair, const std::string& source, const Reader& reader) const
{
    return pair.exists && pair.Good() && WhyUnreadable(pair, source, reader).empty();
}

bool CSavesFile::KeepAside(const Pair& pair, const std::string& reason) const
{
    return game::KeepAside(
        {{MainPath(), pair.bytes, pair.exists}, {ChecksumPath(), pair.checksumText, pair.checksumExists}}, reason,
        kx::diag::LogWarning);
}

CSavesFile::Contents CSavesFile::Read(const Reader& reader) const
{
    Contents contents;
    const Pair main = Settle(ReadPair(MainPath(), ChecksumPath()), reader);
    if (main.Good() && !main.exists)
        return contents; // a new player
    const std::string problem = main.Good() ? WhyUnreadable(main, MainPath(), reader) : std::string();
    if (main.Good() && problem.empty()) {
        contents.source = Source::Main;
        contents.bytes = main.bytes;
        return contents;
    }
    contents.damaged = true;
    // A document that matches its checksum but cannot be read (cut short, or nested too deep for the reader) would
    // otherwise give an empty list that the next save writes over it.
    const bool kept =
        KeepAside(main, main.Good() ? "matches its checksum but " + problem : "does not match its checksum");
    const Pair backup = ReadPair(BackupPath(), BackupChecksumPath());
    if (Usable(backup, BackupPath(), reader)) {
        KX_LOG("app", kx::diag::LogWarning, "loading the last good saves from \"%s\"", BackupPath().c_str());
        contents.source = Source::Backup;
        contents.bytes = backup.bytes;
        // Once the bad pair is safe elsewhere, the good one takes its place, so that the next start does not
        // find (and keep) the same bad pair again; as any save, so a kill meanwhile leaves one or the other.
        if (kept)
            WritePair(backup.bytes, backup.checksumText, nullptr);
    }
    return contents;
}

void CSavesFile::RemoveLeftovers() const
{
    const auto start = std::chrono::system_clock::now().time_since_epoch();
    const int64_t startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start).count();
    const std::string ownTemporary = ".tmp." + std::to_string(::getpid()) + ".";
    // Kept-aside documents by age; each takes its checksum file with it.
    std::vector<std::pair<int64_t, std::string>> aside;
    std::vector<core::FolderEntry> entries;
    core::ListFolder(m_folder, entries);
    for (const core::FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (entry.kind != core::PathKind::File)
            continue;
        if (name.find(".tmp.") != std::string::npos && name.find(ownTemporary) == std::string::npos &&
            entry.written < startNs) {
            if (core::RemovePath(m_folder + "/" + name))
                KX_LOG("app", kx::diag::LogInfo, "removed \"%s\", left by an interrupted save", name.c_str());
        } else if (name.rfind("saves.xml.corrupt-", 0) == 0) {
            aside.emplace_back(entry.written, name);
        }
    }
    if (aside.size() <= KeptAsidePairs)
        return;
    std::sort(aside.begin(), aside.end());
    for (size_t i = 0; i + KeptAsidePairs < aside.size(); ++i) {
        const std::string& name = aside[i].second;
        const std::string suffix = name.substr(std::string("saves.xml").size());
        core::RemovePath(m_folder + "/" + name);
        core::RemovePath(m_folder + "/saves.xml.crc" + suffix);
        KX_LOG("app", kx::diag::LogInfo, "removed the old damaged saves \"%s\"", name.c_str());
    }
}

CSavesFile::Pair CSavesFile::Settle(Pair main, const Reader& reader) const
{
    std::string pendingText;
    if (!core::ReadRegularFile(PendingChecksumPath(), pendingText))
        return main;
    int32_t pending = -1;
    if (!main.Good() && !main.bytes.empty() && ParseChecksum(pendingText, pending) &&
        Checksum(main.bytes, main.exists) == pending && WhyUnreadable(main, MainPath(), reader).empty()) {
        // The document was replaced whole (the safe writer renames it in) and its bytes are the ones the save
        // meant: only the checksum file is missing. Without it written (a folder that became read-only) the
        // pair still loads from here.
        main.checksumText = pendingText;
        main.checksumExists = true;
        main.stored = pending;
        if (core::WriteFileSafely(ChecksumPath(), pendingText, "app"))
            KX_LOG("app", kx::diag::LogInfo, "\"%s\" was saved when a save was cut short; its checksum file is written",
                   MainPath().c_str());
        else
            return main;
    }
    // Settled either way: a pending checksum that the document does not match belongs to a save that never
    // replaced it (the document is the old one, or damaged, which the caller sees).
    core::RemovePath(PendingChecksumPath());
    return main;
}

bool CSavesFile::WritePair(const std::string& bytes, const std::string& checksumText, const Pair* restore) const
{
    if (!core::WriteFileSafely(PendingChecksumPath(), checksumText, "app"))
        return false;
    if (!Continue("pending checksum"))
        return false;
    if (!core::WriteFileSafely(MainPath(), bytes, "app")) {
        core::RemovePath(PendingChecksumPath());
        return false;
    }
    if (!Continue("document"))
        return false;
    if (!core::WriteFileSafely(ChecksumPath(), checksumText, "app")) {
        // The failure is reported, so the next load must not finish this save: the old document goes back over
        // the new one where it can, and otherwise the mismatch is found as damage.
        core::RemovePath(PendingChecksumPath());
        if (restore && restore->exists)
            core::WriteFileSafely(MainPath(), restore->bytes, "app");
        return false;
    }
    if (!Continue("checksum"))
        return false;
    core::RemovePath(PendingChecksumPath());
    return true;
}

bool CSavesFile::Write(const kx::misc::CXmlWriter& document) const
{
    // Checked as the writer makes documents, not read: the loaded state is what is being written.
    const Pair main = Settle(ReadPair(MainPath(), ChecksumPath()), {});
    // The pair being replaced becomes the backup, but only while it is good: a pair that failed its checksum
    // or cannot be read must not push out the last good state.
    const bool usable = Usable(main, MainPath(), {});
    if (usable) {
        bool backedUp = core::WriteFileSafely(BackupPath(), main.bytes, "app");
        if (backedUp && !Continue("backup document"))
            return false;
        backedUp = backedUp && core::WriteFileSafely(BackupChecksumPath(), main.checksumText, "app");
        if (backedUp && !Continue("backup checksum"))
            return false;
        if (!backedUp)
            KX_LOG("app", kx::diag::LogWarning, "saving without a backup of the previous saves");
    } else if (main.Good() && !main.exists) {
        // No saves yet: an old backup must not come back after an interrupted first save.
        core::RemovePath(BackupPath());
        core::RemovePath(BackupChecksumPath());
    }

    // The checksum of the bytes as they are written, not of the file read back: another writer cannot slip in.
    const std::string bytes = document.GetFileBytes();
    return WritePair(bytes, ChecksumText(Checksum(bytes, true)), usable ? &main : nullptr);
}

} // namespace game
