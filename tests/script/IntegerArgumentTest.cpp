// The one conversion of a script's number to an integer parameter: which numbers each width takes, and what the
// parameter then holds. (The refusal's report and the calls that reach it are in the suite lua.numbers.)

#include "script/bind/ClassArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

using kxbind::i::IntegerArgument;
using kxbind::i::IntegerTakes;

template <typename N>
struct Case {
    double number;
    bool taken;
    N value; // what the parameter holds when taken
};

template <typename N>
void Check(const char* type, std::initializer_list<Case<N>> cases)
{
    for (const Case<N>& c : cases) {
        EXPECT_EQ(IntegerTakes<N>(c.number), c.taken) << type << " " << c.number;
        // A number refused here would reach the report, which needs a Lua state.
        if (c.taken && IntegerTakes<N>(c.number)) {
            EXPECT_EQ(IntegerArgument<N>(nullptr, 1, c.number, type), c.value) << type << " " << c.number;
        }
    }
}

TEST(IntegerArgumentTest, EachTypeTakesTheWholeNumbersItsReadHoldsAndRefusesTheRest)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double two32 = 4294967296.0, two63 = 9223372036854775808.0, two64 = 18446744073709551616.0;
    // Read as 32 bits, signed or unsigned; fractions truncate toward zero.
    Check<int>("int", {{-3.9, true, -3},
                       {-2147483648.9, true, INT32_MIN},
                       {-2147483649.0, false, 0},
                       {2147483647.5, true, INT32_MAX},
                       {4294967295.9, true, -1},
                       {two32, false, 0},
                       {two32 + 1, false, 0},
                       {nan, false, 0},
                       {inf, false, 0},
                       {-inf, false, 0},
                       {-1e300, false, 0}});
    Check<unsigned>("unsigned", {{-1, true, 0xFFFFFFFFu},
                                 {-0.5, true, 0},
                                 {-2147483648.0, true, 0x80000000u},
                                 {-2147483649.0, false, 0},
                                 {two32 - 0.5, true, 0xFFFFFFFFu},
                                 {two32, false, 0},
                                 {nan, false, 0}});
    // Narrower types are read as 32 bits too and keep the low bits.
    Check<short>("short", {{70000, true, 4464}, {-1, true, -1}, {65535, true, -1}, {two32, false, 0}, {nan, false, 0}});
    Check<unsigned short>("unsigned short", {{-1, true, 0xFFFF}, {65536.7, true, 0}, {-1e300, false, 0}});
    Check<char>("char", {{65, true, 'A'}, {-inf, false, 0}});
    Check<unsigned char>("unsigned char", {{-1, true, 255}, {300, true, 44}, {two32 + 1, false, 0}});
    // The 64-bit types take what 32 bits do not, up to their own width.
    Check<long>("long", {{two32, true, int64_t(1) << 32},
                         {-two63, true, INT64_MIN},
                         {-1.5, true, -1},
                         {two64, false, 0},
                         {-1e300, false, 0},
                         {nan, false, 0}});
    Check<unsigned long>("unsigned long", {{-1, true, UINT64_MAX},
                                           {two63, true, uint64_t(1) << 63},
                                           {18446744073709549568.0, true, 18446744073709549568u},
                                           {two64, false, 0},
                                           {inf, false, 0}});
    Check<long long>("long long",
                     {{-two63, true, INT64_MIN}, {two32 + 1, true, (int64_t(1) << 32) + 1}, {-inf, false, 0}});
}

} // namespace
