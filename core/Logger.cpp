#include "core/Logger.h"

#include "core/SafeFile.h"

#include <sys/file.h>
#include <unistd.h>

#include "core/misc/TextConversion.h"
#include "core/misc/TextFormat.h"

#include <chrono>
#include <cstdarg>

namespace kx::diag {

namespace {
uint32_t SteadyTickMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

CLogger& CLogger::Instance()
{
    // Never destroyed: threads and static destructors may still log during exit.
    static CLogger* logger = new CLogger();
    return *logger;
}

CLogger::CLogger() : m_tick(SteadyTickMs) {}

CLogger::~CLogger()
{
    Log("log", LogInfo, "log destroyed");
    Close();
}

void CLogger::SetTickSource(TickSource source) { m_tick = source ? std::move(source) : TickSource(SteadyTickMs); }

void CLogger::Open(const std::filesystem::path& path)
{
    Close();
    m_startTick = m_tick();
    // Owner-only, and never through a link placed under the log's name. The process that holds the log's lock
    // starts it afresh; another copy of the game (one that is about to find the first running) appends to it
    // instead of cutting away what the running one has written.
    const int fd = core::OpenOwnerOnly(path.string(), true);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(fd, 0) != 0)
        ::lseek(fd, 0, SEEK_END);
    m_file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (!m_file && fd >= 0)
        ::close(fd);
    Log("log", LogInfo, "log created");
}

void CLogger::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CLogger::WritePrefix(const char* channel, int level)
{
    // Elapsed time since Open, not time of day; the hour field is not wrapped at 24.
    const uint32_t e = m_tick() - m_startTick;
    std::fprintf(m_file, "[%02i:%02i:%02i:%03i][%s][%i]: ", int(e / 3600000), int((e / 60000) % 60),
                 int((e / 1000) % 60), int(e % 1000), channel, level);
}

void CLogger::EndLine(int level)
{
    std::fputc('\n', m_file);
    if (level >= LogError)
        std::fflush(m_file);
}

void CLogger::Log(const char* channel, int level, const char* format, ...)
{
    if (!m_file)
        return;
    WritePrefix(channel, level);
    va_list args;
    va_start(args, format);
    std::vfprintf(m_file, format, args);
    va_end(args);
    EndLine(level);
}

void CLogger::LogW(const char* channel, int level, std::u16string_view format, std::span<const misc::FormatArg> args)
{
    if (!m_file)
        return;
    const std::u16string text = misc::FormatWideString(format, args);
    // No length cap here: the log takes whatever the caller formats.
    WritePrefix(channel, level);
    const std::string utf8 = misc::WideToUtf8Uncapped(text);
    std::fwrite(utf8.data(), 1, utf8.size(), m_file);
    EndLine(level);
}

void CLogger::Write(const char* channel, int level, std::string_view text)
{
    if (!m_file)
        return;
    WritePrefix(channel, level);
    std::fwrite(text.data(), 1, text.size(), m_file);
    EndLine(level);
}

void CLogger::Flush()
{
    if (m_file)
        std::fflush(m_file);
}

} // namespace kx::diag
