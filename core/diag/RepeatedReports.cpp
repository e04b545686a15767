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
// New texts (first reports, and every text past the remembered ones) may take this much of the log at once and this
// much a second after it: a flood of ever new texts (a script error whose message names a counter) would otherwise
// fill the disk. The ones past it are left out and counted like a repeated fault.
constexpr uint64_t kNewTextBurstBytes = 256 * 1024;
constexpr uint64_t kNewTextBytesPerSecond = 4 * 1024;
// What the line of a text adds to it in the log: its prefix (time, channel, level) and line end.
constexpr uint64_t kLineOverhead = 32;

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

// What is left of the new texts' share of the log, and the count of those left out.
struct NewTextBudget {
    uint64_t bytes = kNewTextBurstBytes;
    uint32_t refilledAt = 0;
    bool told = false;
    Repeated leftOut;
};
NewTextBudget g_budget;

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

uint32_t SecondsSince(const Repeated& fault, uint32_t now)
{
    return std::max<uint32_t>(1, (now - fault.lastLine + 500) / 1000);
}

void WriteCount(const Repeated& fault, uint32_t now)
{
    if (&fault == &g_budget.leftOut)
        CLogger::Instance().Log("log", LogWarning, "left out %u new reports in the last %u s", fault.count,
                                SecondsSince(fault, now));
    else
        CLogger::Instance().Log(fault.channel.c_str(), LogWarning, "repeated %u times in the last %u s: %s",
                                fault.count, SecondsSince(fault, now), fault.label.c_str());
}

// The count line of a fault, when one is due: 10 s after the first, then at doubling spans.
void CountAgain(Repeated& fault, uint32_t now)
{
    if (fault.count == 0 || now - fault.lastLine < fault.span)
        return;
    WriteCount(fault, now);
    fault.count = 0;
    fault.lastLine = now;
    fault.span = std::min(fault.span * 2, kLongestSpanMs);
}

// Whether a new text of this size still has room in the log; counted as left out otherwise.
bool TakeRoom(size_t size, uint32_t now)
{
    NewTextBudget& budget = g_budget;
    const uint64_t refill = uint64_t(now - budget.refilledAt) * kNewTextBytesPerSecond / 1000;
    if (refill > 0) {
        budget.bytes = std::min(kNewTextBurstBytes, budget.bytes + refill);
        budget.refilledAt = now;
    }
    if (size + kLineOverhead <= budget.bytes) {
        budget.bytes -= size + kLineOverhead;
        return true;
    }
    if (!budget.told) {
        budget.told = true;
        budget.leftOut.lastLine = now;
        CLogger::Instance().Log("log", LogWarning,
                                "new reports come faster than the log takes them (%llu KB at once, %llu KB a second): "
                                "the ones past that are left out and counted",
                                static_cast<unsigned long long>(kNewTextBurstBytes / 1024),
                                static_cast<unsigned long long>(kNewTextBytesPerSecond / 1024));
    }
    ++budget.leftOut.count;
    return false;
}

// Counting starts afresh with each log; the count of those left out is told when due. Called with g_mutex held.
void StartCounting(uint32_t now)
{
    const uint32_t opened = CLogger::Instance().OpenCount();
    if (opened != g_openCount) {
        g_openCount = opened;
        Remembered().clear();
        g_budget = {};
        g_budget.refilledAt = now;
    }
    CountAgain(g_budget.leftOut, now);
}

} // namespace

bool HasRoomForNewReport(std::string_view text)
{
    const uint32_t now = CLogger::Instance().Ticks();
    std::lock_guard lock(g_mutex);
    StartCounting(now);
    return TakeRoom(text.size(), now);
}

bool AdmitReport(const char* channel, std::string_view text, Repeats repeats)
{
    return AdmitReportAs(channel, text, repeats) == Admission::First;
}

Admission AdmitReportAs(const char* channel, std::string_view text, Repeats repeats)
{
    channel = channel ? channel : "";
    const uint32_t now = CLogger::Instance().Ticks();
    std::lock_guard lock(g_mutex);
    auto& remembered = Remembered();
    StartCounting(now);
    const size_t key = std::hash<std::string_view>()(text) ^ (std::hash<std::string_view>()(channel) * 31);
    const auto found = remembered.find(key);
    if (found == remembered.end()) {
        // Not remembered when left out: should it come again, it is written in full then.
        if (!TakeRoom(text.size(), now))
            return Admission::LeftOut;
        if (remembered.size() >= kRememberedTexts)
            return Admission::First;
        Repeated& fault = remembered[key];
        if (repeats == Repeats::Silent) {
            fault.counted = false;
        } else {
            fault.channel = channel;
            fault.label = Label(text);
            fault.lastLine = now;
        }
        return Admission::First;
    }
    Repeated& fault = found->second;
    if (!fault.counted)
        return Admission::Again;
    ++fault.count;
    CountAgain(fault, now);
    return Admission::Again;
}

void FlushRepeatedReports()
{
    const uint32_t now = CLogger::Instance().Ticks();
    std::lock_guard lock(g_mutex);
    const auto tell = [now](Repeated& fault) {
        if (fault.count == 0)
            return;
        WriteCount(fault, now);
        fault.count = 0;
        fault.lastLine = now;
    };
    for (auto& [key, fault] : Remembered())
        tell(fault);
    tell(g_budget.leftOut);
}

} // namespace kx::diag
