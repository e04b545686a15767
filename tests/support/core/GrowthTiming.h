#pragma once
// Whether some work grows in proportion to its size, measured so that a loaded machine cannot change the verdict.
// Both sizes are measured alike in the same run, in the processor time of the thread that does the work: each is run
// once untimed first (the first run of a size pays for the caches, the allocator's first pages and the file's first
// read), then the two take turns for the same number of tries, and each keeps its best. What a load still changes
// (the caches and the memory bus it shares) slows a try, never speeds one up, so the best of each is its own time
// with the least of the load in it, and the turns spread a change of load over both.
//
// The sizes stand a factor of 16 apart: linear work takes 16 times as long on the large one, work that grows with
// the square of its size 256 times. The bound, 64, stands four times from each.
//
// Every try is made: one slow try of the large size (a burst of page faults, a neighbour that takes the caches) is
// what the next tries are there to outweigh. Only when two tries have both stood past square does the measure end
// early, as square work on the large size would take minutes a try.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <time.h>

namespace kx::test {

// Seconds of processor time that a call of f takes on the calling thread. Not the clock: on a loaded machine the
// clock counts the time the thread waited for a processor, which a longer call meets more of.
template <class F>
double SecondsOf(F&& f)
{
    const auto now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double start = now();
    std::forward<F>(f)();
    return now() - start;
}

struct Growth {
    int small = 0;
    int large = 0;
    double smallSeconds = 0;
    double largeSeconds = 0;

    double Ratio() const { return largeSeconds / std::max(smallSeconds, 1e-9); }
};

inline constexpr int kGrowthFactor = 16;
inline constexpr double kLinearBound = 64; // kGrowthFactor to the power 1.5: four times from linear and from square

// run(size) prepares the work of that size, does it, checks it and returns the seconds the work alone took (through
// SecondsOf): writing the input and checking the result stay out of the measure.
inline Growth MeasureGrowth(int small, const std::function<double(int)>& run, int tries = 3)
{
    Growth growth{small, small * kGrowthFactor, std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    run(growth.small);
    run(growth.large);
    for (int i = 0; i < tries; ++i) {
        growth.smallSeconds = std::min(growth.smallSeconds, run(growth.small));
        growth.largeSeconds = std::min(growth.largeSeconds, run(growth.large));
        // The best of two tries past square: the large size was slow twice over, not once.
        if (i > 0 && growth.Ratio() > kLinearBound * 4)
            break;
    }
    return growth;
}

// Passes when the large size took less than kLinearBound times the small one's time.
inline ::testing::AssertionResult GrowsLinearly(const Growth& growth)
{
    std::ostringstream said;
    said << growth.small << ": " << growth.smallSeconds << " s, " << growth.large << ": " << growth.largeSeconds
         << " s, " << growth.Ratio() << " times (linear " << kGrowthFactor << ", square "
         << kGrowthFactor * kGrowthFactor << ", bound " << kLinearBound << ")";
    // Said when it passes too: how close a run came to the bound is what tells a machine too loaded for it.
    std::printf("growth: %s\n", said.str().c_str());
    if (growth.Ratio() < kLinearBound)
        return ::testing::AssertionSuccess() << said.str();
    return ::testing::AssertionFailure() << said.str();
}

} // namespace kx::test
