#pragma once
// Limits a value to a range given in either order. The comparison is unsigned, as the effects that use it
// pass packed colours and other 32-bit words. And a float as an int, within the int range.

#include "core/misc/ValueMath.h"

#include <cstdint>
#include <utility>

namespace kx::misc {

constexpr uint32_t ClampValue(uint32_t value, uint32_t low, uint32_t high)
{
    if (high < low)
        std::swap(low, high);
    return value < low ? low : (value > high ? high : value);
}

// A float as an int, limited to the int range (NaN gives 0): sizes read from files may be anything.
constexpr int SaturateToInt(float value) { return SaturateTo<int>(value); }

} // namespace kx::misc
