#include "platform/AudioSystemMessages.h"

#include "core/diag/Logger.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace kx::platform {

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

// ALSA repeats the same complaint at every device probe: a handful of distinct lines, each logged once.
constexpr size_t MaxDistinctLines = 64;

void LogAlsaMessage(const char* file, int line, const char* function, int err, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

void LogAlsaMessage(const char* file, int line, const char* function, int err, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    text[0] = 0;
    if (format)
        std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string message =
        std::string(file ? file : "?") + ":" + std::to_string(line) + ":(" + (function ? function : "?") + ") " + text;
    static std::mutex mutex;
    static std::set<std::string> seen;
    {
        std::lock_guard lock(mutex);
        if (seen.size() >= MaxDistinctLines || !seen.insert(message).second)
            return;
    }
    KX_LOG("sound", diag::LogWarning, "ALSA: %s%s%s", message.c_str(), err ? ": " : "",
           err ? std::to_string(err).c_str() : "");
}

} // namespace

void RouteAudioSystemMessagesToLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // OpenAL Soft writes its errors to standard error at each attempt to open the output, and without a device
        // the sound output tries once a second: read when the library first starts, this keeps the terminal quiet
        // (the log says once that sound is off, and ALSA's reasons with it). Asked for, they still come.
        ::setenv("ALSOFT_LOGLEVEL", "0", 0);
        // The library the sound output loads later is this same one: the handler set here is the one it uses.
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa)
            return;
        auto set = reinterpret_cast<SetAlsaErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        if (set)
            set(&LogAlsaMessage);
    });
}

} // namespace kx::platform
