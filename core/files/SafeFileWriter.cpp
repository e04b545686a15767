/*
 * Writes files by way of a temporary one that replaces its target by a rename. Calls run Open,
 * Write as often as needed, then Commit; Discard cleans up after a failure or when the writer is
 * dropped. Names of temporaries sit in a process-wide list under a mutex, so that
 * RemoveUnfinishedTemporaries can delete them from another thread. The last error and the chain of
 * failure tallies are kept per thread.
 */
#include "core/files/SafeFileWriter.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/files/FolderLock.h"
#include "core/files/KeptFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kx::core {

namespace {

thread_local int t_lastError = 0;
thread_local CWriteFailureTally* t_tally = nullptr;

// Keeps errno as the failure's cause; returns false for the caller to pass on.
bool Failed()
{
    t_lastError = errno;
    return false;
}

// Unique among the writers of this process; O_EXCL makes it unique among other processes too.
std::string TemporaryNameFor(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// The temporary files of the writers under way. A name is listed before its file is made, so that a forced end in
// between finds it.
std::mutex g_unfinishedMutex;
// The list is built on first use; callers hold g_unfinishedMutex for as long as they use the
// reference.
std::vector<std::string>& Unfinished()
{
    static std::vector<std::string> names;
    return names;
}

void List(const std::string& temporary)
{
    std::lock_guard lock(g_unfinishedMutex);
    Unfinished().push_back(temporary);
}

void Unlist(const std::string& temporary)
{
    std::lock_guard lock(g_unfinishedMutex);
    std::vector<std::string>& names = Unfinished();
    if (const auto it = std::find(names.begin(), names.end(), temporary); it != names.end())
        names.erase(it);
}

} // namespace

void RemoveUnfinishedTemporaries()
{
    std::lock_guard lock(g_unfinishedMutex);
    for (const std::string& name : Unfinished())
        RemovePath(name);
}

CSafeFileWriter::CSafeFileWriter(std::string target) : m_target(std::move(target)) {}

CSafeFileWriter::~CSafeFileWriter() { Discard(); }

bool CSafeFileWriter::Open()
{
    // Opening again drops an unfinished earlier attempt along with its temporary file.
    Discard();
    m_failed = false;
    if (m_target.empty())
        return false;
    m_temporary = TemporaryNameFor(m_target);
    m_underWay.emplace();
    List(m_temporary);
    m_fd = OpenPath(m_temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // The clean-up in Finished may change errno, so the cause is put back before Failed
        // records it.
        const int error = errno;
        Finished();
        errno = error;
        return Failed();
    }
    return true;
}

bool CSafeFileWriter::Write(const void* data, size_t size)
{
    if (m_fd < 0 || m_failed)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The failure sticks: later writes are refused and Commit will not rename an
            // incomplete file.
            m_failed = true;
            // A write that returns 0 sets no errno, so a full disk is recorded as the cause.
            if (n == 0)
                errno = ENOSPC;
            return Failed();
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool CSafeFileWriter::Commit()
{
    if (m_fd < 0)
        return false;
    // The data is flushed before the rename, so the target's name does not pass to bytes that are
    // not yet on disk.
    bool ok = !m_failed && (::fsync(m_fd) == 0 || Failed());
    // The close stands before "&& ok" so that it runs even when an earlier step failed.
    ok = (::close(m_fd) == 0 || Failed()) && ok;
    m_fd = -1;
    // rename() replaces a link named like the target instead of writing through it.
    if (ok && RenamePath(m_temporary, m_target)) {
        Finished();
        return true;
    }
    // If ok is still true, the rename is what failed, and its errno must be recorded before
    // Discard can change it.
    if (ok)
        Failed();
    Discard();
    return false;
}

void CSafeFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        RemovePath(m_temporary);
        Finished();
    }
}

void CSafeFileWriter::Finished()
{
    // Unlisting looks the name up, so it comes before the clear.
    Unlist(m_temporary);
    m_temporary.clear();
    m_underWay.reset();
}

int LastWriteError() { return t_lastError; }

bool WriteFileSafely(const std::string& target, std::string_view bytes, const char* channel)
{
    CSafeFileWriter writer(target);
    if (writer.Open() && writer.Write(bytes) && writer.Commit())
        return true;
    ReportWriteFailure(channel, "Cannot write file \"" + ShownPath(target) + "\" (" + std::strerror(t_lastError) + ")");
    return false;
}

CWriteFailureTally::CWriteFailureTally() : m_outer(std::exchange(t_tally, this)) {}

// Restores the outer tally, so tallies must end in the reverse order of their creation, on the
// thread that made them.
CWriteFailureTally::~CWriteFailureTally() { t_tally = m_outer; }

void ReportWriteFailure(const char* channel, const std::string& text)
{
    // With two nested tallies one failure raises both counts, even if the log holds the line back
    // as a repeat.
    for (CWriteFailureTally* tally = t_tally; tally; tally = tally->m_outer)
        if (tally->m_count++ == 0)
            tally->m_first = text;
    if (diag::AdmitReport(channel, text))
        diag::CLogger::Instance().Write(channel, diag::LogError, text);
}

} // namespace kx::core
