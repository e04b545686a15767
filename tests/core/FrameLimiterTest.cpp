// The frame limiter: the rate it paces a loop at, and no burst of queued signals after a slow frame.

#include "core/time/FrameLimiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using kx::core::CFrameLimiter;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A thread that sleeps an interval in a loop and counts the intervals: a loaded machine delays its wake-ups as it
// delays the limiter's, so that a count of the limiter's signals compares with this count where it would not compare
// with a duration.
class CReferenceTicks {
public:
    explicit CReferenceTicks(int interval)
        : m_thread([this, interval] {
              while (!m_done) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(interval));
                  ++m_ticks;
              }
          })
    {
    }
    ~CReferenceTicks()
    {
        m_done = true;
        m_thread.join();
    }
    CReferenceTicks(const CReferenceTicks&) = delete;
    CReferenceTicks& operator=(const CReferenceTicks&) = delete;

    int Count() const { return m_ticks; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<int> m_ticks{0};
    std::thread m_thread; // last: it starts once the counts are made
};

// Whether a Wait returns by itself, within a limit no loaded machine reaches: an idle limiter's Wait has no signal
// to wait for, so waiting at all means waiting for ever. A Wait still blocked at the limit is released by starting
// the limiter, so that a broken limiter fails the test instead of hanging it.
bool WaitReturnsByItself(CFrameLimiter& limiter)
{
    auto waited = std::async(std::launch::async, [&] { limiter.Wait(); });
    if (waited.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    limiter.SetFPS(1000);
    waited.wait();
    limiter.Stop();
    return false;
}

TEST(FrameLimiter, PacesALoopAtTheRequestedRate)
{
    CFrameLimiter limiter;
    EXPECT_TRUE(WaitReturnsByItself(limiter)); // off: no wait

    limiter.SetFPS(60);
    EXPECT_EQ(limiter.GetInterval(), 16u);
    // The rate is compared with a thread that sleeps the same interval in a loop meanwhile: a loaded machine delays
    // both alike, so the limiter must let through about as many frames as the reference counts, and never more
    // than the interval allows. At 20 frames a second: a frame whose wake-up comes late by less than its interval
    // still takes its signal, where a loaded machine's wake-ups came 16 ms late and lost a 60th of a second's.
    limiter.SetFPS(20);
    const int interval = int(limiter.GetInterval());
    ASSERT_EQ(interval, 50);
    double elapsed = 0;
    int counted = 0;
    const int frames = 20;
    {
        CReferenceTicks reference(interval);
        limiter.Wait();
        const int firstTick = reference.Count();
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i)
            limiter.Wait();
        elapsed = MsSince(start);
        counted = reference.Count() - firstTick;
    }
    EXPECT_GE(elapsed, (frames - 1) * double(interval));
    EXPECT_LE(counted, frames * 3 / 2) << "the limiter let " << frames << " frames through while the reference counted "
                                       << counted << " intervals";

    limiter.SetFPS(30);
    EXPECT_TRUE(limiter.IsRunning());
    EXPECT_EQ(limiter.GetInterval(), 33u);
    limiter.SetFPS(2000); // above 1000: interval 0, stopped
    EXPECT_FALSE(limiter.IsRunning());
    // Twice: a signal left pending by the stopped thread must not be all that lets the first through.
    EXPECT_TRUE(WaitReturnsByItself(limiter));
    EXPECT_TRUE(WaitReturnsByItself(limiter));
}

TEST(FrameLimiter, ASlowLoopGetsNoBurstOfQueuedSignals)
{
    CFrameLimiter limiter;
    limiter.SetFPS(10);
    const int interval = int(limiter.GetInterval());
    ASSERT_EQ(interval, 100);
    // A loop whose work takes an interval and a half never waits: a signal is always pending when it comes to Wait,
    // and the reference counts about an interval and a half a round. A Wait that held out for a fresh signal would
    // end each round at a signal, two intervals after the one before: two a round.
    const int rounds = 12;
    int counted = 0;
    {
        CReferenceTicks reference(interval);
        limiter.Wait();
        const int firstTick = reference.Count();
        for (int i = 0; i < rounds; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(interval * 3 / 2));
            limiter.Wait();
        }
        counted = reference.Count() - firstTick;
    }
    EXPECT_LT(counted, rounds * 7 / 4) << "the slow loop's " << rounds << " rounds took " << counted << " intervals";

    // But only one signal is pending, however many intervals passed: of three waits after a long pause, the last
    // takes a signal the limiter gave at least a full interval after the pause ended (each later signal comes a
    // full interval after the one before), whatever the load.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    const auto paused = Clock::now();
    limiter.Wait();
    limiter.Wait();
    limiter.Wait();
    EXPECT_GE(MsSince(paused), interval - 1);
    limiter.Stop();
    EXPECT_EQ(limiter.GetInterval(), 0u);
}

} // namespace
