#pragma once
// What one thread has waited for so far, as the kernel counts it in /proc: for a processor that other programs kept
// busy, and for the disk. A stop request's grace leaves those waits out of the closing thread's time
// (core/StopWatchdog.cpp). Read from any thread, the signal handlers' included: async-signal-safe once made.

namespace kx::core {

class CThreadWaits {
public:
    // Of the calling thread: the files follow it, not whichever thread reads them.
    void WatchCallingThread();
    // In nanoseconds; -1 where the kernel keeps no scheduler statistics.
    long long ForProcessor() const;
    // In nanoseconds; 0 where the kernel keeps no delay accounting.
    long long ForDisk() const;

private:
    // The thread's scheduler statistics (its time on a processor, then its time waiting for one, in nanoseconds) and
    // its status line (whose field 42 counts its waits for the disk in clock ticks); -1 where there is none.
    int m_statistics = -1;
    int m_status = -1;
};

} // namespace kx::core
