// The growth measure of the timing tests (tests/support/core/GrowthTiming.h) on times given by hand: a slow try of
// the large size is outweighed by the tries after it, and only two tries past square end the measure early.
#include "tests/support/core/GrowthTiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GrowthTiming, ASlowTryIsTriedAgainAndOnlyWorkPastSquareTwiceEndsEarly)
{
    const struct {
        const char* what;
        std::vector<double> large; // each try's seconds, the small size's being 1
        bool linear;
        int tries;
    } cases[] = {
        {"linear", {16, 17, 15}, true, 3},
        {"one slow try first", {300, 16, 16}, true, 3},
        {"one slow try last", {16, 16, 300}, true, 3},
        {"square", {300, 290, 280}, false, 2},
        {"slow on every try, short of square", {100, 90, 100}, false, 3},
    };
    for (const auto& c : cases) {
        constexpr int kSmall = 10;
        int largeTries = -1; // the first run of each size is the untimed one
        const kx::test::Growth growth = kx::test::MeasureGrowth(kSmall, [&](int size) {
            if (size == kSmall)
                return 1.0;
            ++largeTries;
            return largeTries == 0 ? 1000.0 : c.large.at(size_t(largeTries - 1));
        });
        EXPECT_EQ(bool(kx::test::GrowsLinearly(growth)), c.linear) << c.what;
        EXPECT_EQ(largeTries, c.tries) << c.what;
        EXPECT_EQ(growth.large, kSmall * kx::test::kGrowthFactor) << c.what;
    }
}

} // namespace
