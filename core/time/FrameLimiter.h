#pragma once
// Caps the frame rate: a thread sleeps for the frame interval and then signals an auto-reset event that the
// main loop waits for once per update. A loop slower than the interval never waits and never gets a burst of
// queued signals.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kx::core {

class CFrameLimiter {
public:
    // The process-wide limiter of the main loop.
    static CFrameLimiter& Instance();

    CFrameLimiter() = default;
    ~CFrameLimiter();
    CFrameLimiter(const CFrameLimiter&) = delete;
    CFrameLimiter& operator=(const CFrameLimiter&) = delete;

    // Interval 1000 / fps ms (integer division); 0 fps, or more than 1000, stops the limiter and waits for
    // its thread to end. A running thread keeps going with the new interval.
    void SetFPS(unsigned fps);
    void Stop() { SetFPS(0); }
    // Waits for the next signal; returns at once while the limiter is off.
    void Wait();

    uint32_t GetInterval() const { return m_interval.load(); }
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();

    std::atomic<uint32_t> m_interval{0};
    std::thread m_thread;
    bool m_hasEvent = false;
    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_signalled = false;
};

} // namespace kx::core
