#pragma once
// The one diagnostic log of the process. Calls made before Open are dropped.
//
// The log stays live: a warning or error line reaches the file at once, every other line within about half a
// second (a writer thread), and what is still buffered when the process dies on a fatal signal is written by the
// signal handler before the signal takes its course.

#include "core/text/FormatArg.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace kx::diag {

enum LogLevel : int { LogTrace = 0, LogInfo = 1, LogWarning = 2, LogError = 3 };

// Where the log of the run before is kept: "log.previous.kxlog" beside "log.kxlog".
std::filesystem::path PreviousLogPath(const std::filesystem::path& path);

class CLogger {
public:
    using TickSource = std::function<uint32_t()>;

    static CLogger& Instance();

    // Truncates or creates the file, takes the start tick and logs "log created". What the file held (the run
    // before) is kept first under PreviousLogPath ("log.kxlog" to "log.previous.kxlog"). A log that another
    // process holds open (a copy of the game that is running) is left alone: this one stays closed.
    void Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_fd.load() >= 0; }

    void Log(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Wide entry point: a UTF-16 format with typed arguments (see kx::misc::FormatWide), written as UTF-8.
    void LogW(const char* channel, int level, std::u16string_view format, std::span<const misc::FormatArg> args);
    template <class... Args>
    void LogW(const char* channel, int level, std::u16string_view format, const Args&... args)
    {
        if (!IsOpen())
            return;
        const std::array<misc::FormatArg, sizeof...(Args)> list{misc::FormatArg(args)...};
        LogW(channel, level, format, std::span<const misc::FormatArg>(list.data(), list.size()));
    }
    // Writes one prefixed entry whose text is already formatted.
    void Write(const char* channel, int level, std::string_view text);
    void Flush();

    // Milliseconds since an arbitrary origin; tests replace it to pin the prefix.
    void SetTickSource(TickSource source);
    // The log's clock now (what the prefix counts from).
    uint32_t Ticks() const { return m_tick(); }
    // How many logs this process has opened: what is said once per log starts again when it changes.
    uint32_t OpenCount() const { return m_openCount.load(); }

    // Notes when a line holding the text is logged (empty: watches nothing): how a measurement waits for the
    // moment a game's own scripts report.
    void WatchFor(std::string text);
    bool WatchedLineSeen() const { return m_watchedSeen.load(); }

    // Writes what is buffered without taking a lock or allocating: for a handler of a fatal signal.
    void WriteBufferedForSignal();
    // The last line of a process that a thread ends while another may hold the log for good (stopped in the middle
    // of a line): written with what is buffered, the lock taken when it comes within a moment and passed by
    // otherwise; nothing is written after it.
    void WriteLastWords(const char* channel, int level, std::string_view text);

private:
    CLogger();
    ~CLogger();
    std::string Prefix(const char* channel, int level);
    void Append(std::string_view line, int level);
    void FlushLocked();
    void WriterLoop();
    void StopWriter();

    static constexpr size_t BufferSize = 64 * 1024;

    std::atomic<int> m_fd{-1};
    std::atomic<uint32_t> m_openCount{0};
    uint32_t m_startTick = 0;
    TickSource m_tick;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::array<char, BufferSize> m_buffer{};
    std::atomic<size_t> m_used{0};
    std::atomic<bool> m_dying{false};
    std::string m_watchedText;
    std::atomic<bool> m_watchedSeen{false};
    bool m_stopWriter = false;
    std::thread* m_writer = nullptr; // left behind, never joined, in a forked child
    int m_writerPid = 0;
};

} // namespace kx::diag

// Shorthand used throughout the engine: KX_LOG("texman", kx::diag::LogWarning, "...", args).
#define KX_LOG(channel, level, ...) ::kx::diag::CLogger::Instance().Log(channel, level, __VA_ARGS__)
