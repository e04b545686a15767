#pragma once
// Limits a value to a range given in either order. The comparison is unsigned, as the effects that use it
// pass packed colours and other 32-bit words.

#include <cstdint>
#include <utility>

namespace kx::misc {

constexpr uint32_t ClampValue(uint32_t value, uint32_t low, uint32_t high)
{
    if (high < low)
        std::swap(low, high);
    return value < low ? low : (value > high ? high : value);
}

} // namespace kx::misc
