#pragma once
// A named group of timers and child groups: its own pause count and speed factor apply to everything below it.

#include "core/text/String.h"
#include "core/time/Timer.h"

#include <cstdint>
#include <set>

namespace kx::core {

using TimerId = kx::String<char, 24>;

class CGroupTimer : public misc::CLiveObject {
public:
    void Pause(bool pause);
    bool IsPaused() const { return m_pauseCount > 0; }
    int GetPauseCount() const { return m_pauseCount; }
    uint32_t GetTime() const { return m_time; }
    void SetTime(uint32_t ms) { m_time = ms; }
    uint32_t GetFrameDelta() const { return m_frameDelta; }
    float GetK() const { return float(m_k); }
    void SetK(float k);
    const TimerId& GetId() const { return m_id; }
    CGroupTimer* GetParent() const { return m_parent; }

    CTimer* AttachTimer();
    CGroupTimer* AttachGroupTimer(const TimerId& id);
    // The direct child with that id; null for an empty id or none.
    CGroupTimer* GetChildGroupTimer(const TimerId& id) const;
    void Destroy();
    // A new group without id under parent (this group's parent when null), holding duplicates of this
    // group's timers and, recursively, of its child groups.
    CGroupTimer* Duplicate(CGroupTimer* parent = nullptr) const;

    const std::set<CTimer*>& Timers() const { return m_timers; }
    const std::set<CGroupTimer*>& Children() const { return m_children; }

private:
    friend class CTimeManager;
    CGroupTimer(CTimeManager& manager, const TimerId& id, CGroupTimer* parent)
        : m_manager(&manager), m_id(id), m_parent(parent)
    {
    }
    void Tick(int32_t delta);

    CTimeManager* m_manager;
    TimerId m_id;
    std::set<CGroupTimer*> m_children;
    std::set<CTimer*> m_timers;
    CGroupTimer* m_parent;
    uint32_t m_time = 0;
    uint32_t m_frameDelta = 0;
    uint8_t m_pauseCount = 0;
    int8_t m_k = 1;
};

} // namespace kx::core
