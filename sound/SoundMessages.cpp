#include "sound/SoundMessages.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace kx::sound {

namespace {
std::atomic<std::thread::id> g_mainThread{};
} // namespace

void MarkMainThread() { g_mainThread = std::this_thread::get_id(); }

void ReportError(const char* caption, const char* text)
{
    if (std::this_thread::get_id() == g_mainThread.load())
        diag::ShowA(caption, text);
    else
        KX_LOG("sound", diag::LogError, "%s: %s", caption, text);
}

void ReportErrorFormat(const char* caption, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ReportError(caption, text);
}

} // namespace kx::sound
