#pragma once
// The one way the engine writes a file: owner-only, never through a symbolic link, into a temporary file
// beside the target that is flushed to disk and renamed over the old one. A crash or a full disk at any point
// leaves either the old file or the new one, never a half-written one. A writer counts as a write that must not be
// cut while its temporary file is there (core/StopRequest.h), and the forced end of a game removes that file.
#include "core/WriteUnderWay.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx::core {

class CSafeFileWriter {
public:
    explicit CSafeFileWriter(std::string target);
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;
    // Without Commit the temporary file is removed and the target stays as it was.
    ~CSafeFileWriter();

    // False (with errno kept) when the temporary file cannot be created.
    bool Open();
    bool Write(const void* data, size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Flushes, closes and renames; false when any write, the flush or the rename failed.
    bool Commit();

    const std::string& GetTarget() const { return m_target; }

private:
    void Discard();
    // The temporary file is gone (renamed or removed).
    void Finished();

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    bool m_failed = false;
    std::optional<CWriteUnderWay> m_underWay;
};

// Removes the temporary files of the writers under way, for a process that ends without finishing them (the forced
// end of a game, on the watchdog's thread): what they were to replace stays as it was, and nothing is left for a
// later start to sweep.
void RemoveUnfinishedTemporaries();

// The cause (an errno value) of the last write through a CSafeFileWriter on this thread that failed, kept for
// the words that tell the player why a save failed (errno itself is changed by the clean-up and the log line
// that follow a failure); 0 before any failed.
int LastWriteError();

// The files that this thread failed to write (each one's line given to ReportWriteFailure) while it lives, for a
// job that must end saying whether it did what it was asked: the count and the first line. Tallies nest; each counts.
class CWriteFailureTally {
public:
    CWriteFailureTally();
    ~CWriteFailureTally();
    CWriteFailureTally(const CWriteFailureTally&) = delete;
    CWriteFailureTally& operator=(const CWriteFailureTally&) = delete;
    size_t Count() const { return m_count; }
    const std::string& First() const { return m_first; }

private:
    friend void ReportWriteFailure(const char* channel, const std::string& text);
    CWriteFailureTally* m_outer;
    size_t m_count = 0;
    std::string m_first;
};

// Logs the error line of a file that could not be written as a recurring report: a save that fails at every try (a
// full disk) writes its line once, then a count (core/diag/RepeatedReports.h).
void ReportWriteFailure(const char* channel, const std::string& text);

// The whole file in one call. Logs one line on `channel` naming the file when it fails.
bool WriteFileSafely(const std::string& target, std::string_view bytes, const char* channel = "core");

} // namespace kx::core
