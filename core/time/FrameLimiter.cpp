/*
 * Paces the main loop with a second thread: SetFPS starts or stops Run, which sleeps and raises
 * m_signalled under m_lock, and Wait blocks on that flag and lowers it again.
 */
#include "core/time/FrameLimiter.h"

#include <chrono>

namespace kx::core {

CFrameLimiter& CFrameLimiter::Instance()
{
    static CFrameLimiter limiter;
    return limiter;
}

CFrameLimiter::~CFrameLimiter() { Stop(); }

void CFrameLimiter::SetFPS(unsigned fps)
{
    const uint32_t interval = fps ? 1000u / fps : 0u;
    m_interval.store(interval);
    if (interval) {
        if (!m_hasEvent) {
            std::lock_guard guard(m_lock);
            m_signalled = false;
            m_hasEvent = true;
        }
        if (!m_thread.joinable())
            m_thread = std::thread(&CFrameLimiter::Run, this);
        return;
    }
    // Run sees the zero stored above once its current sleep ends, so the join can take about one
    // old interval; joining also lets a later SetFPS start a new thread.
    if (m_thread.joinable())
        m_thread.join();
    m_hasEvent = false;
}

void CFrameLimiter::Wait()
{
    if (!m_hasEvent)
        return;
    std::unique_lock lock(m_lock);
    m_signal.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
}

void CFrameLimiter::Run()
{
    for (;;) {
        const uint32_t interval = m_interval.load();
        if (!interval)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        {
            std::lock_guard guard(m_lock);
            m_signalled = true;
        }
        m_signal.notify_one();
    }
}

} // namespace kx::core
