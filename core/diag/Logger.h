#pragma once
// The one diagnostic log of the process. Calls made before Open are dropped (but for those a CKeepWhileClosed keeps).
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
#include <utility>
#include <vector>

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
    // True when a line logged now goes nowhere: the log is closed and this thread keeps no lines (CKeepWhileClosed).
    bool WouldDiscard() const;

    void Log(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Wide entry point: a UTF-16 format with typed arguments (see kx::misc::FormatWide), written as UTF-8.
    void LogW(const char* channel, int level, std::u16string_view format, std::span<const misc::FormatArg> args);
    template <class... Args>
    void LogW(const char* channel, int level, std::u16string_view format, const Args&... args)
    {
        if (WouldDiscard())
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

    // Whoever waits for a moment that only a log line marks (a game's own scripts say where the player is) is
    // handed the text of each line logged from now on, without its prefix, until the watch it was given ends. The
    // watcher runs on the thread that logs, with the log held: it is short and logs nothing itself.
    using LineWatcher = std::function<void(std::string_view text)>;
    class CLineWatch {
    public:
        CLineWatch() = default;
        CLineWatch(CLineWatch&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
        CLineWatch& operator=(CLineWatch&& other) noexcept;
        ~CLineWatch() { Reset(); }
        // Once it returns the watcher runs no more, on any thread.
        void Reset();
        explicit operator bool() const { return m_id != 0; }

    private:
        friend class CLogger;
        explicit CLineWatch(uint64_t id) : m_id(id) {}
        uint64_t m_id = 0;
    };
    [[nodiscard]] CLineWatch WatchLines(LineWatcher watcher);

    // Lines logged on a thread while the log is not open are dropped, but for those logged there while a
    // CKeepWhileClosed lives: it keeps them (channel, level, text) for its owner to say once the log is open. The
    // string table is read before the log's folder is known (texts of the table name it), and its reader's lines would
    // be lost. It keeps up to kHeldBytes of text: a file with a slip on every line must neither take the memory nor
    // fill the log; the lines past it (but errors) are counted, and the last line taken says how many were left out.
    struct HeldLine {
        std::string channel;
        int level = LogInfo;
        std::string text;
    };
    static constexpr size_t kHeldBytes = 128 * 1024;
    class CKeepWhileClosed {
    public:
        CKeepWhileClosed();
        ~CKeepWhileClosed();
        CKeepWhileClosed(const CKeepWhileClosed&) = delete;
        CKeepWhileClosed& operator=(const CKeepWhileClosed&) = delete;
        std::vector<HeldLine> Take();

    private:
        friend class CLogger;
        std::vector<HeldLine> m_lines;
        size_t m_bytes = 0;
        size_t m_leftOut = 0;
        CKeepWhileClosed* m_outer;
    };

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
    // Keeps the line in this thread's hold when the log is closed: true when it did.
    bool Held(const char* channel, int level, std::string_view text);
    // The line with its prefix and end; the watchers see what follows the prefix.
    void Append(std::string_view line, size_t prefixSize, int level);
    void StopWatching(uint64_t id);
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
    std::vector<std::pair<uint64_t, LineWatcher>> m_watchers;
    uint64_t m_lastWatch = 0;
    bool m_stopWriter = false;
    std::thread* m_writer = nullptr; // left behind, never joined, in a forked child
    int m_writerPid = 0;
};

} // namespace kx::diag

// Shorthand used throughout the engine: KX_LOG("texman", kx::diag::LogWarning, "...", args).
#define KX_LOG(channel, level, ...) ::kx::diag::CLogger::Instance().Log(channel, level, __VA_ARGS__)
