/*
 * Checks with real sleeps that passing time is charged to the innermost open scope of the
 * measuring thread, and that nothing is charged while timing is off. Timing is switched through
 * static calls, so both tests set it on or off themselves and leave it off at the end.
 */
#include "core/time/FrameTiming.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace {

using kx::core::CFrameTiming;
using namespace std::chrono_literals;

TEST(FrameTimingTest, NestedPartTakesItsTimeOutOfTheEnclosingOneAndOtherThreadsCountNothing)
{
    CFrameTiming::Enable(true);
    const auto start = CFrameTiming::Clock::now();
    {
        const CFrameTiming::Scope widgets(CFrameTiming::Widgets);
        std::this_thread::sleep_for(20ms);
        {
            const CFrameTiming::Scope scripts(CFrameTiming::Scripts);
            std::this_thread::sleep_for(40ms);
            // Another thread's scope neither counts nor moves this thread's part.
            std::thread([] {
                const CFrameTiming::Scope quest(CFrameTiming::Quest);
                std::this_thread::sleep_for(30ms);
            }).join();
        }
        std::this_thread::sleep_for(20ms);
    }
    const auto seconds = CFrameTiming::Seconds();
    // Read after Seconds, so the wall time covers at least all the time charged.
    const double wall = std::chrono::duration<double>(CFrameTiming::Clock::now() - start).count();
    CFrameTiming::Enable(false);

    EXPECT_GE(seconds[CFrameTiming::Widgets], 0.040);
    // 40 ms of its own sleep plus 30 ms blocked in join while the Quest thread sleeps; Widgets
    // keeps only its two 20 ms sleeps.
    EXPECT_GE(seconds[CFrameTiming::Scripts], 0.070);
    EXPECT_EQ(seconds[CFrameTiming::Quest], 0.0);
    // Each moment is charged once: the parts add up to the time that passed, not more.
    EXPECT_LE(std::accumulate(seconds.begin(), seconds.end(), 0.0), wall + 0.001);
}

TEST(FrameTimingTest, SwitchedOffScopesChargeNothing)
{
    CFrameTiming::Enable(false);
    {
        const CFrameTiming::Scope scripts(CFrameTiming::Scripts);
        std::this_thread::sleep_for(5ms);
    }
    CFrameTiming::Enable(true);
    const auto seconds = CFrameTiming::Seconds();
    CFrameTiming::Enable(false);
    EXPECT_EQ(seconds[CFrameTiming::Scripts], 0.0);
}

} // namespace
