#include "core/diag/RepeatedReports.h"

#include "core/diag/Logger.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kx::diag {

namespace {

constexpr uint32_t kFirstSpanMs = 10'000;
constexpr uint32_t kLongestSpanMs = 300'000;
// Enough for every fault a broken game repeats at once; a storm of ever new texts cannot be counted anyway.
constexpr size_t kRememberedTexts = 1024;
// The count line names the fault by the start of its first line: the full text is in the log above it.
constexpr size_t kLabelLength = 160;

struct Repeated {
    std::string channel;
    std::string label;
    uint32_t count = 0;    // reports since the last line about it
    uint32_t lastLine = 0; // when that line was written
    uint32_t span = kFirstSpanMs;
    bool counted = true;
};

std::mutex g_mutex;
uint32_t g_openCount = 0;

// By a hash of channel and text: a script error's text with its traceback runs to kilobytes.
std::unordered_map<size_t, Repeated>& Remembered()
{
    static std::unordered_map<size_t, Repeated> remembered;
    return remembered;
}

// The line of a report that says where it was made, when its first line does not.
constexpr std::string_view kPlaceLines[] = {"\nCalled from ", "\nCalled by the engine as "};

std::string Label(std::string_view text)
{
    const std::string_view first = text.substr(0, std::min(text.find('\n'), kLabelLength));
    std::string label(first);
    // A report is counted for the place it was made: the count line names that place.
    for (const std::string_view lead : kPlaceLines)
        if (const size_t at = text.find(lead); at != std::string_view::npos) {
            const std::string_view place = text.substr(at + 1, kLabelLength);
            label.append(" (").append(place.substr(0, place.find('\n'))).append(")");
            break;
        }
    return label;
}

void WriteCount(const Repeated& fault, uint32_t now)
{
    const uint32_t seconds = std::max<uint32_t>(1, (now - fault.lastLine + 500) / 1000);
    CLogger::Instance().Log(fault.channel.c_str(), LogWarning, "repeated %u times in the last %u s: %s", fault.count,
                            seconds, fault.label.c_str());
}

} // namespace

bool IsFirstReport(const char* channel, std::string_view text, Repeats repeats)
{
    channel = channel ? channel : "";
    CLogger& log = CLogger::Instance();
    const uint32_t now = log.Ticks();
    std::lock_guard lock(g_mutex);
    auto& remembered = Remembered();
    if (log.OpenCount() != g_openCount) {
        g_openCount = log.OpenCount();
        remembered.clear();
    }
    const size_t key = std::hash<std::string_view>()(text) ^ (std::hash<std::string_view>()(channel) * 31);
    const auto found = remembered.find(key);
    if (found == remembered.end()) {
        if (remembered.size() >= kRememberedTexts)
            return true;
        Repeated& fault = remembered[key];
        if (repeats == Repeats::Silent) {
            fault.counted = false;
        } else {
            fault.channel = channel;
            fault.label = Label(text);
            fault.lastLine = now;
        }
        return true;
    }
    Repeated& fault = found->second;
    if (!fault.counted)
        return false;
    ++fault.count;
    if (now - fault.lastLine >= fault.span) {
        WriteCount(fault, now);
        fault.count = 0;
        fault.lastLine = now;
        fault.span = std::min(fault.span * 2, kLongestSpanMs);
    }
    return false;
}

void FlushRepeatedReports()
{
    const uint32_t now = CLogger::Instance().Ticks();
    std::lock_guard lock(g_mutex);
    for (auto& [key, fault] : Remembered())
        if (fault.count > 0) {
            WriteCount(fault, now);
            fault.count = 0;
            fault.lastLine = now;
        }
}

} // namespace kx::diag
