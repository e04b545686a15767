#include "gui/replay/Playback.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/FileFunctions.h"
#include "core/text/TextConversion.h"
#include "core/time/TimeManager.h"
#include "gui/WidgetManager.h"

#include <cstdint>
#include <string>

namespace kx::replay {

namespace {

// The engine's own texts for a file it cannot use (shown in UTF-8 here).
constexpr const char* kLoadErrorCaption = "Ошибка";
// Left, right, middle.
constexpr uint16_t kLastMouseButton = 2;
constexpr const char* kLoadErrorText =
    "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией движка";

uint32_t Get32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

} // namespace

CPlayback& CPlayback::Instance()
{
    static CPlayback playback;
    return playback;
}

CPlayback::CPlayback(Clock clock) : m_clock(std::move(clock)), m_stepsGameClock(!m_clock)
{
    if (!m_clock)
        m_clock = [] { return core::CTimeManager::Instance().GetAppTime(); };
}

CPlayback::~CPlayback() { SetPlaying(false); }

void CPlayback::SetPlaying(bool playing)
{
    // Only on a change: a player that was not playing has nothing to lift, and another may have set the step.
    if (m_playing != playing && m_stepsGameClock)
        core::CTimeManager::Instance().SetLongestStep(playing ? kLongestStep : 0);
    m_playing = playing;
}

bool CPlayback::LoadEvents(const std::u16string& path)
{
    const std::string file = misc::WideToUtf8(path);
    // A regular file only: a named pipe given for one would hold the game for ever.
    std::string bytes;
    if (file.empty() || !core::ReadRegularFile(file, bytes))
        return false;
    return LoadEventsData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file.c_str());
}

bool CPlayback::LoadEventsData(const uint8_t* data, size_t size, const char* name)
{
    m_events.clear();
    m_next = 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    // The count must be backed by records actually present: a damaged count would otherwise ask for gigabytes
    // or read past the data.
    const bool valid = size >= 8 && Get32(bytes) == kEventSize && Get32(bytes + 4) <= (size - 8) / kEventSize;
    if (!valid) {
        // A script may load at every frame: the box once in a run, the file named in the log each time (counted).
        diag::ReportWithBoxOnce("core", diag::LogError,
                                "LoadEvents: " + std::string(name ? name : "") + " is not a usable replay file (" +
                                    std::to_string(size) + " bytes)",
                                kLoadErrorCaption, kLoadErrorText);
        return false;
    }
    const uint32_t count = Get32(bytes + 4);
    m_events.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const ReplayEvent event = ReplayEvent::Decode(data + 8 + size_t(i) * kEventSize);
        // The widgets take the code of a button event as their three-value button enumeration.
        const bool button = event.Type == EventMouseDown || event.Type == EventMouseUp;
        if (button && event.Code > kLastMouseButton) {
            KX_LOG("core", diag::LogError, "LoadEvents: %s: event %u has mouse button %u (0..%u): left out", name, i,
                   unsigned(event.Code), unsigned(kLastMouseButton));
            continue;
        }
        m_events.push_back(event);
    }
    return true;
}

void CPlayback::Start()
{
    SetPlaying(true);
    m_lastClock = m_clock();
    m_elapsed = 0;
    m_next = 0;
}

void CPlayback::Stop() { SetPlaying(false); }

void CPlayback::Tick(gui::CWidgetManager& manager)
{
    if (!m_playing)
        return;
    // Unsigned: the application's clock wraps after 49 days.
    const uint32_t now = m_clock();
    m_elapsed += now - m_lastClock;
    m_lastClock = now;
    // A record's time is compared as a signed number: one that is negative so is due at once.
    while (m_playing && m_next < m_events.size() && int64_t(int32_t(m_events[m_next].Time)) < m_elapsed) {
        const ReplayEvent e = m_events[m_next];
        const misc::Vector<int> point(e.X(), e.Y());
        switch (e.Type) {
        case EventMouseDown:
            manager.OnMouseDown(point, e.Code, e.State);
            break;
        case EventMouseUp:
            manager.OnMouseUp(point, e.Code, e.State);
            break;
        case EventMouseMove:
            manager.OnMouseMove(point, e.State);
            manager.WarpCursorToDesign(point);
            break;
        case EventDoubleClick:
            manager.OnDoubleClick(point, e.State);
            break;
        case EventMouseWheel:
            manager.OnMouseWheel(point, int16_t(e.Code), e.State);
            break;
        case EventKeyDown:
            manager.OnKeyDown(e.Code, e.State, e.Extra);
            break;
        case EventKeyUp:
            manager.OnKeyUp(e.Code, e.State, e.Extra);
            break;
        case EventChar:
            manager.OnChar(e.Code, e.State, e.Extra);
            break;
        default:
            break; // types 8..15 are not written by any recorder
        }
        ++m_next;
    }
    if (m_playing && m_next >= m_events.size()) {
        SetPlaying(false);
        // Said, so that whoever watches a replay knows the input is theirs again.
        KX_LOG("core", diag::LogInfo, "playback ended: its %zu events were played in %.1f s; the input is the player's",
               m_events.size(), double(m_elapsed) / 1000.0);
    }
}

} // namespace kx::replay
