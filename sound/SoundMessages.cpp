/*
 * Sends sound errors either to a message box or to the log, depending on the calling thread.
 * MarkMainThread has to run first on the thread that may show boxes: until then the stored id
 * matches no running thread, and every report goes to the log.
 */
#include "sound/SoundMessages.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"
#include "core/diag/ScriptPlace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

namespace kx::sound {

namespace {
std::atomic<std::thread::id> g_mainThread{};

bool OnMainThread() { return std::this_thread::get_id() == g_mainThread.load(); }
} // namespace

void MarkMainThread() { g_mainThread = std::this_thread::get_id(); }

void ReportError(const char* caption, const char* text)
{
    if (OnMainThread()) {
        diag::ShowErrorOnce(caption, text);
        return;
    }
    const std::string line = std::string(caption) + ": " + text;
    if (diag::AdmitReport("sound", line))
        KX_LOG("sound", diag::LogError, "%s", line.c_str());
}

void ReportErrorFormat(const char* caption, const char* format, ...)
{
    // Longer text is cut to 1023 characters and still terminated.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ReportError(caption, text);
}

void ReportRefusedPlay(const char* soundId, std::string_view why, const char* caption, const char* text)
{
    // A null id is written as an empty name, since building a std::string from null is undefined.
    std::string line = "sound \"" + std::string(soundId ? soundId : "") + "\" is not played: " + std::string(why);
    // A count line names the place too: the same sound refused at two script lines is two faults of the script.
    if (const std::string place = diag::ScriptPlace(); !place.empty())
        line += "\nCalled from " + place + ".";
    if (OnMainThread()) {
        // The log gets the detailed line, while the box shows only the caption and text of the
        // caller.
        diag::ReportWithBoxOnce("sound", diag::LogWarning, line, caption, text);
        return;
    }
    if (diag::AdmitReport("sound", line))
        KX_LOG("sound", diag::LogWarning, "%s", line.c_str());
}

} // namespace kx::sound
