#pragma once
// Limits a value to a range given in either order. The comparison is unsigned, as the effects that use it
// pass packed colours and other 32-bit words. And a float as an int, within the int range.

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
constexpr int SaturateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int(value);
}

} // namespace kx::misc
