#pragma once
// Input player: loads a replay file and, while playing, hands each event that is due to the widget manager's
// event operations, once per update. Real input is ignored while it plays.
//
// The recording's times are the game's own, and a slower machine than the recorder's plays them with the game's
// screens where the recording found them, with one exception that the player makes up for: an update that takes
// seconds (a load, a first frame on a loaded machine) moves the game's clock by kLongestStep at most, so that it does
// not spend the pause the recording left for a screen to come up before the next input. The player on the game's
// clock (the one without a clock of its own) sets that longest step on the time manager as it starts and lifts it
// as it stops; the input then follows the clock that the game's screens follow.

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
    // The most one update moves the game's clock while recorded input plays, in milliseconds: longer than a frame of
    // a game that is playable at all, so that input a recording gave in quick succession keeps its spacing.
    static constexpr uint32_t kLongestStep = 1000;

    static CPlayback& Instance();
    // Without a clock the player plays on the game's clock (the time manager's application time) and steps it.
    explicit CPlayback(Clock clock = {});
    ~CPlayback();
    CPlayback(const CPlayback&) = delete;
    CPlayback& operator=(const CPlayback&) = delete;

    // Replaces the loaded events. A file that is not a replay file of this version, or whose record count does
    // not fit its size, gets the corrupt-file box and leaves the player without events.
    bool LoadEvents(const std::u16string& path);
    // The same from bytes in memory; name is for the log line.
    bool LoadEventsData(const uint8_t* data, size_t size, const char* name);
    void Start();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    const std::vector<ReplayEvent>& GetEvents() const { return m_events; }

    // Moves the player's clock by the time since the last tick and replays every event whose time is below it, in
    // file order; stops after the last one.
    void Tick(gui::CWidgetManager& manager);

    // While playing: an opaque green triangle (0, 0), (40, 25), (0, 50).
    void DrawIndicator(graphics::CRenderer* renderer) const;

private:
    void SetPlaying(bool playing);

    Clock m_clock;
    bool m_stepsGameClock = false;
    bool m_playing = false;
    std::vector<ReplayEvent> m_events;
    size_t m_next = 0;
    uint32_t m_lastClock = 0;
    int64_t m_elapsed = 0; // the player's clock: milliseconds since Start
};

} // namespace kx::replay
