#pragma once
// The one diagnostic log of the process. Calls made before Open are dropped.

#include "core/misc/FormatArg.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace kx::diag {

enum LogLevel : int { LogTrace = 0, LogInfo = 1, LogWarning = 2, LogError = 3 };

class CLogger {
public:
    using TickSource = std::function<uint32_t()>;

    static CLogger& Instance();

    // Truncates or creates the file, takes the start tick and logs "log created".
    void Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    void Log(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Wide entry point: a UTF-16 format with typed arguments (see kx::misc::FormatWide), written as UTF-8.
    void LogW(const char* channel, int level, std::u16string_view format, std::span<const misc::FormatArg> args);
    template <class... Args>
    void LogW(const char* channel, int level, std::u16string_view format, const Args&... args)
    {
        if (!m_file)
            return;
        const std::array<misc::FormatArg, sizeof...(Args)> list{misc::FormatArg(args)...};
        LogW(channel, level, format, std::span<const misc::FormatArg>(list.data(), list.size()));
    }
    // Writes one prefixed entry whose text is already formatted.
    void Write(const char* channel, int level, std::string_view text);
    void Flush();

    // Milliseconds since an arbitrary origin; tests replace it to pin the prefix.
    void SetTickSource(TickSource source);

private:
    CLogger();
    ~CLogger();
    void WritePrefix(const char* channel, int level);
    void EndLine(int level);

    std::FILE* m_file = nullptr;
    uint32_t m_startTick = 0;
    TickSource m_tick;
};

} // namespace kx::diag

// Shorthand used throughout the engine: KX_LOG("texman", kx::diag::LogWarning, "...", args).
#define KX_LOG(channel, level, ...) ::kx::diag::CLogger::Instance().Log(channel, level, __VA_ARGS__)
