#pragma once
// Input recorder: while recording, each added event is stored with its time since Start; SaveEvents writes
// them as a replay file (u32 16, u32 count, the 16-byte records).

#include "core/misc/Vector.h"
#include "gui/replay/ReplayEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace kx::graphics {
class CRenderer;
}

namespace kx::replay {

class CRecord {
public:
    // Application time in milliseconds; the time manager's by default.
    using Clock = std::function<uint32_t()>;

    static CRecord& Instance();
    explicit CRecord(Clock clock = {});

    // Events recorded before stay in the list; new ones are timed from this start.
    void Start();
    void Stop() { m_recording = false; }
    bool IsRecording() const { return m_recording; }

    void AddMouseDown(const misc::Vector<int>& point, int button, int state);
    void AddMouseUp(const misc::Vector<int>& point, int button, int state);
    void AddMouseMove(const misc::Vector<int>& point, int state);
    void AddDoubleClick(const misc::Vector<int>& point, int state);
    void AddMouseWheel(const misc::Vector<int>& point, int steps, int state);
    void AddKeyDown(int key, int state, uint32_t value);
    void AddKeyUp(int key, int state, uint32_t value);
    void AddChar(int character, int state, uint32_t value);

    // Written to a temporary file renamed over the target; false when it cannot be written.
    bool SaveEvents(const std::u16string& path) const;
    const std::vector<ReplayEvent>& GetEvents() const { return m_events; }

    // While recording: an opaque red 50 x 50 square in the top-left corner.
    void DrawIndicator(graphics::CRenderer* renderer) const;

private:
    void Add(EventType type, int state, int code, uint32_t extra);

    Clock m_clock;
    bool m_recording = false;
    uint32_t m_startTime = 0;
    std::vector<ReplayEvent> m_events;
};

} // namespace kx::replay
