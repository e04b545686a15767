#pragma once
// The game's clock: a tree of group timers and timers advanced once per frame by the wall-clock time that
// passed, with the time spent while the manager was paused left out.

#include "core/time/GroupTimer.h"
#include "core/time/Timer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace kx::core {

class CTimeManager {
public:
    // Raw clock readings in milliseconds from any origin.
    using ClockSource = std::function<double()>;

    static CTimeManager& Instance();

    // Held while the game waits for the player outside its frames (a message box is up): that time passes for
    // nothing in the game (play time, animations, effects). It pauses the process's manager when the manager exists
    // and the holder runs on the thread that made it; otherwise it does nothing.
    class PlayerAway {
    public:
        PlayerAway();
        ~PlayerAway();
        PlayerAway(const PlayerAway&) = delete;
        PlayerAway& operator=(const PlayerAway&) = delete;

    private:
        CTimeManager* m_paused = nullptr;
    };

    // With no source the monotonic system clock is used, in whole milliseconds.
    explicit CTimeManager(ClockSource clock = {});
    ~CTimeManager();
    CTimeManager(const CTimeManager&) = delete;
    CTimeManager& operator=(const CTimeManager&) = delete;

    void Update();
    // Another source from now on (tests drive the game's clock by hand); the readings go on from where the old
    // source stood. None: the monotonic system clock.
    void SetClock(ClockSource clock);
    // Nested; resuming the last pause makes the frame time go on from where it stopped.
    void Pause(bool pause);
    // The most one update moves the frame time, in milliseconds (0: no limit); the rest of a longer update is left
    // out as time spent paused is.
    void SetLongestStep(uint32_t milliseconds) { m_longestStep = milliseconds; }
    // The root group's accumulated time.
    uint32_t GetAppTime() const;
    // The frame time (clock time less the time spent paused) at the last update.
    int32_t GetTime() const { return m_lastTime; }
    float GetClockTime() const { return float(ClockTime()); }
    uint32_t GetFrameDelta() const { return m_frameDelta; }
    CGroupTimer* GetRootGroup() const { return m_root; }

    CTimer* AttachTimer(CGroupTimer* group = nullptr);
    // Registers a non-empty id, replacing an earlier group of that id in the look-up.
    CGroupTimer* AttachGroupTimer(const TimerId& id, CGroupTimer* parent = nullptr);
    void RemoveTimer(const CTimer* timer);
    // Removes the group with its timers and child groups. The root group stays.
    void RemoveGroupTimer(const CGroupTimer* group);
    CGroupTimer* GetTimer(const TimerId& id) const;

private:
    double ClockTime() const;

    ClockSource m_clock;
    double m_start = 0;
    std::set<CTimer*> m_timers;
    std::set<CGroupTimer*> m_groups;
    std::map<TimerId, CGroupTimer*> m_ids;
    CGroupTimer* m_root = nullptr;
    int32_t m_lastTime = 0;
    // Clock time not counted in the frame time. Kept in double with the clock so that millisecond steps
    // survive long sessions.
    double m_pauseOffset = 20;
    uint32_t m_frameDelta = 0;
    uint32_t m_longestStep = 0;
};

// The frame time published by the last update, for readers that do not hold the manager.
int32_t GetCurrentFrameTime();

} // namespace kx::core
