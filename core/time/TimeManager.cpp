/*
 * Turns a clock into game time for a tree of groups and timers. Update measures the step since the
 * last one and hands it to the root group, whose Tick passes it down, each group applying its own
 * pause and speed. The manager's sets own the objects, while a group's sets only link to its
 * members, so creation and removal go through the manager to keep both in step. An offset beside
 * the clock hides the time that must not count.
 */
#include "core/time/TimeManager.h"

#include "core/diag/Logger.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace kx::core {

namespace {

std::atomic<int32_t> g_frameTime{0};
// The process's manager once made, and the thread that made it: the game's main thread.
std::atomic<CTimeManager*> g_instance{nullptr};
std::thread::id g_instanceThread;

double SteadyMilliseconds()
{
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Truncated toward zero, wrapping like the 32-bit integers of the time fields.
int32_t TruncateWrapping(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The remainder keeps the value inside the range of the 64-bit cast, and the low 32 bits are
    // then read as signed: 3000000000 gives -1294967296.
    return int32_t(uint32_t(uint64_t(int64_t(std::fmod(std::trunc(v), 4294967296.0)))));
}

} // namespace

namespace detail {

int8_t SpeedFactor(float k)
{
    // Truncated toward zero and kept in 8 bits, as scripts have always had it: 200 gives -56.
    if (!std::isfinite(k))
        return 0;
    // The fraction is dropped first, so 0.5 gives 0 and the time stands still, while -1 becomes
    // 255 and comes back as -1.
    const auto low = static_cast<uint8_t>(static_cast<int64_t>(std::fmod(std::trunc(double(k)), 256.0)) & 0xFF);
    return static_cast<int8_t>(low);
}

// A negative factor relies on unsigned wrap: k -1 with delta 16 gives 4294967280, and adding that
// to a time moves it back by 16.
uint32_t ScaledDelta(int8_t k, int32_t delta) { return uint32_t(int64_t(k) * int64_t(delta)); }

void AddPause(uint8_t& count, bool pause)
{
    if (pause) {
        if (count < 255)
            ++count;
    } else if (count > 0) {
        --count;
    }
}

} // namespace detail

// Timer ------------------------------------------------------------------------------------------------------

void CTimer::Pause(bool pause) { detail::AddPause(m_pauseCount, pause); }

void CTimer::SetK(float k) { m_k = detail::SpeedFactor(k); }

void CTimer::Tick(int32_t delta)
{
    m_frameDelta = IsPaused() ? 0 : detail::ScaledDelta(m_k, delta);
    m_time += m_frameDelta;
}

void CTimer::Destroy() { m_manager->RemoveTimer(this); }

CTimer* CTimer::Duplicate(CGroupTimer* group) const
{
    CTimer* copy = m_manager->AttachTimer(group ? group : m_group);
    copy->m_time = m_time;
    copy->m_frameDelta = m_frameDelta;
    copy->m_pauseCount = m_pauseCount;
    copy->m_k = m_k;
    return copy;
}

// Group ------------------------------------------------------------------------------------------------------

void CGroupTimer::Pause(bool pause) { detail::AddPause(m_pauseCount, pause); }

void CGroupTimer::SetK(float k) { m_k = detail::SpeedFactor(k); }

CTimer* CGroupTimer::AttachTimer() { return m_manager->AttachTimer(this); }

CGroupTimer* CGroupTimer::AttachGroupTimer(const TimerId& id) { return m_manager->AttachGroupTimer(id, this); }

CGroupTimer* CGroupTimer::GetChildGroupTimer(const TimerId& id) const
{
    if (id.empty())
        return nullptr;
    for (CGroupTimer* child : m_children)
        if (child->m_id == id)
            return child;
    return nullptr;
}

void CGroupTimer::Destroy() { m_manager->RemoveGroupTimer(this); }

CGroupTimer* CGroupTimer::Duplicate(CGroupTimer* parent) const
{
    // Taken before the copy exists: duplicating a group into itself must not copy the copy.
    const std::vector<CTimer*> timers(m_timers.begin(), m_timers.end());
    const std::vector<CGroupTimer*> children(m_children.begin(), m_children.end());
    // The empty id keeps the copy out of m_ids, so look-ups by id are unchanged. For the root,
    // whose parent is null, the copy lands under the root itself.
    CGroupTimer* copy = m_manager->AttachGroupTimer(TimerId(), parent ? parent : m_parent);
    copy->m_time = m_time;
    copy->m_frameDelta = m_frameDelta;
    copy->m_pauseCount = m_pauseCount;
    copy->m_k = m_k;
    for (const CTimer* t : timers)
        t->Duplicate(copy);
    for (const CGroupTimer* g : children)
        g->Duplicate(copy);
    return copy;
}

void CGroupTimer::Tick(int32_t delta)
{
    m_frameDelta = IsPaused() ? 0 : detail::ScaledDelta(m_k, delta);
    m_time += m_frameDelta;
    // Members receive the step already scaled, so factors multiply down the tree: delta 16 under a
    // group of 2 reaches a timer of 3 as 32 and adds 96. A paused group passes 0 on.
    for (CTimer* t : m_timers)
        t->Tick(int32_t(m_frameDelta));
    for (CGroupTimer* g : m_children)
        g->Tick(int32_t(m_frameDelta));
}

// Manager ----------------------------------------------------------------------------------------------------

CTimeManager& CTimeManager::Instance()
{
    // Never destroyed: objects torn down during exit (clips, effects) still give their timers back.
    static CTimeManager* manager = [] {
        auto* made = new CTimeManager();
        // Written before the pointer is published, so a thread that finds g_instance set can also
        // read the thread id.
        g_instanceThread = std::this_thread::get_id();
        g_instance.store(made);
        return made;
    }();
    return *manager;
}

CTimeManager::PlayerAway::PlayerAway()
{
    CTimeManager* manager = g_instance.load();
    if (!manager || std::this_thread::get_id() != g_instanceThread)
        return;
    manager->Pause(true);
    m_paused = manager;
}

CTimeManager::PlayerAway::~PlayerAway()
{
    if (m_paused)
        m_paused->Pause(false);
}

CTimeManager::CTimeManager(ClockSource clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = SteadyMilliseconds;
        KX_LOG("core", diag::LogInfo, "Time system choose multimedia timer");
    }
    m_start = m_clock();
    m_root = new CGroupTimer(*this, TimerId(), nullptr);
    m_groups.insert(m_root);
    m_lastTime = TruncateWrapping(ClockTime());
    m_pauseOffset = 20;
}

CTimeManager::~CTimeManager()
{
    for (CTimer* t : m_timers)
        delete t;
    for (CGroupTimer* g : m_groups)
        delete g;
}

double CTimeManager::ClockTime() const { return m_clock() - m_start; }

void CTimeManager::SetClock(ClockSource clock)
{
    const double now = ClockTime();
    m_clock = clock ? std::move(clock) : ClockSource(SteadyMilliseconds);
    // Moves the start so that the elapsed time carries on without a jump: at 5000, with a new
    // clock reading 100, the start becomes -4900.
    m_start = m_clock() - now;
}

void CTimeManager::Update()
{
    const double t = ClockTime();
    double delta = (t - m_pauseOffset) - m_lastTime;
    if (m_longestStep != 0 && delta > m_longestStep) {
        // The surplus goes into the offset, so later steps do not catch it up: last time 1000,
        // offset 20, clock 6020 and a limit of 100 turn a step of 5000 into 100, with offset 4920
        // and last time 1100.
        m_pauseOffset += delta - m_longestStep;
        delta = m_longestStep;
    }
    m_lastTime = TruncateWrapping(t - m_pauseOffset);
    g_frameTime.store(m_lastTime, std::memory_order_relaxed);
    m_root->Tick(TruncateWrapping(delta));
    m_frameDelta = m_root->m_frameDelta;
}

void CTimeManager::Pause(bool pause)
{
    const bool wasPaused = m_root->IsPaused();
    m_root->Pause(pause);
    if (wasPaused && !m_root->IsPaused()) {
        const double t = ClockTime();
        // Only the release that ends the last pause gets here. The next step then counts from this
        // moment: last time 1000 and clock 9000 give offset 8000, so an Update at 9016 steps by
        // 16.
        m_pauseOffset = t - m_lastTime;
        m_lastTime = TruncateWrapping(t - m_pauseOffset);
    }
}

uint32_t CTimeManager::GetAppTime() const { return m_root->m_time; }

CTimer* CTimeManager::AttachTimer(CGroupTimer* group)
{
    // Looked up by address alone, so a group already removed is not dereferenced; it falls back to
    // the root, as null does.
    if (!group || !m_groups.count(group))
        group = m_root;
    CTimer* timer = new CTimer(*this, group);
    m_timers.insert(timer);
    group->m_timers.insert(timer);
    return timer;
}

CGroupTimer* CTimeManager::AttachGroupTimer(const TimerId& id, CGroupTimer* parent)
{
    if (!parent || !m_groups.count(parent))
        parent = m_root;
    CGroupTimer* group = new CGroupTimer(*this, id, parent);
    m_groups.insert(group);
    parent->m_children.insert(group);
    if (!id.empty())
        m_ids[id] = group;
    return group;
}

void CTimeManager::RemoveTimer(const CTimer* timer)
{
    const auto it = m_timers.find(const_cast<CTimer*>(timer));
    if (it == m_timers.end())
        return;
    CTimer* t = *it;
    t->m_group->m_timers.erase(t);
    m_timers.erase(it);
    delete t;
}

void CTimeManager::RemoveGroupTimer(const CGroupTimer* group)
{
    const auto it = m_groups.find(const_cast<CGroupTimer*>(group));
    if (it == m_groups.end() || *it == m_root)
        return;
    CGroupTimer* g = *it;
    // Only the group that the id currently designates gives the id up: a later group of the same id stays
    // reachable.
    if (!g->m_id.empty()) {
        const auto id = m_ids.find(g->m_id);
        if (id != m_ids.end() && id->second == g)
            m_ids.erase(id);
    }
    if (g->m_parent)
        g->m_parent->m_children.erase(g);
    // Copied because RemoveTimer erases from the group's own set, which would invalidate an
    // iterator over it; the children below are copied for the same reason.
    const std::vector<CTimer*> timers(g->m_timers.begin(), g->m_timers.end());
    for (CTimer* t : timers)
        RemoveTimer(t);
    const std::vector<CGroupTimer*> children(g->m_children.begin(), g->m_children.end());
    for (CGroupTimer* child : children)
        RemoveGroupTimer(child);
    m_groups.erase(g);
    delete g;
}

CGroupTimer* CTimeManager::GetTimer(const TimerId& id) const
{
    const auto it = m_ids.find(id);
    return it == m_ids.end() ? nullptr : it->second;
}

// The clock's time less the offset, as of the last Update; updates move it on even while the root
// is paused, unlike GetAppTime.
int32_t GetCurrentFrameTime() { return g_frameTime.load(std::memory_order_relaxed); }

} // namespace kx::core
