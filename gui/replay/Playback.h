#pragma once
// Input player: loads a replay file and, while playing, hands each event that is due to the widget manager's
// event operations, once per update. Real input is ignored while it plays.

#include "gui/replay/ReplayEvent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kx::graphics {
class CRenderer;
}
namespace kx::gui {
class CWidgetManager;
}

namespace kx::replay {

class CPlayback {
public:
    using Clock = std::function<uint32_t()>;

    static CPlayback& Instance();
    explicit CPlayback(Clock clock = {});

    // Replaces the loaded events. A file that is not a replay file of this version, or whose record count does
    // not fit its size, gets the corrupt-file box and leaves the player without events.
    bool LoadEvents(const std::u16string& path);
    // The same from bytes in memory; name is for the log line.
    bool LoadEventsData(const uint8_t* data, size_t size, const char* name);
    void Start();
    void Stop() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    const std::vector<ReplayEvent>& GetEvents() const { return m_events; }

    // Replays every event whose time is below the time since Start, in file order; stops after the last one.
    void Tick(gui::CWidgetManager& manager);

    // While playing: an opaque green triangle (0, 0), (40, 25), (0, 50).
    void DrawIndicator(graphics::CRenderer* renderer) const;

private:
    Clock m_clock;
    bool m_playing = false;
    std::vector<ReplayEvent> m_events;
    size_t m_next = 0;
    float m_startTime = 0;
};

} // namespace kx::replay
