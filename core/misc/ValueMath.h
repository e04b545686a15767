#pragma once
// Integer rules of the value classes: conversions from floating point that are defined for every input,
// and 32-bit arithmetic that wraps instead of overflowing (16-bit values are summed in full).

#include <cstdint>
#include <limits>
#include <type_traits>

namespace kx::misc {

// Whether value, truncated toward zero, is a value of the integer type I: never for NaN or an infinity. The
// check to make before any floating-point number that a script or a file gave becomes an integer.
template <class I, class F>
constexpr bool FitsInteger(F value)
{
    static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
    // 2^digits is exact in every floating-point type.
    const F limit = F(2) * F(uint64_t(1) << (std::numeric_limits<I>::digits - 1));
    if constexpr (std::is_signed_v<I>)
        return value >= -limit && value < limit;
    else
        return value > F(-1) && value < limit;
}

// Truncated toward zero and limited to I's range; NaN gives nan.
template <class I, class F>
constexpr I SaturateTo(F value, I nan = I(0))
{
    if (!(value == value))
        return nan;
    if (FitsInteger<I>(value))
        return static_cast<I>(value);
    return value < F(0) ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
}

// Truncated toward zero; NaN and values outside the int range give the lowest int, as the processor's own
// conversion does. Scripts' integer vectors and rectangles convert this way, not saturating like SaturateTo:
// stored games and scripts rely on the results they always had.
inline int TruncateToInt(double v) { return FitsInteger<int>(v) ? static_cast<int>(v) : INT32_MIN; }

// Sign-extended to 64 bits: sums, differences and products of these keep the right low 32 bits.
inline uint64_t Bits(int v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

inline int LowInt(uint64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); }

// Sums in comparisons: floats as floats, 32-bit fields wrapping, 16-bit fields in full.
inline float WrapSum(float a, float b) { return a + b; }
inline int WrapSum(int a, int b) { return LowInt(Bits(a) + Bits(b)); }
inline int WrapSum(short a, short b) { return int(a) + int(b); }
inline float WrapDiff(float a, float b) { return a - b; }
inline int WrapDiff(int a, int b) { return LowInt(Bits(a) - Bits(b)); }
inline int WrapDiff(short a, short b) { return int(a) - int(b); }

// Sums and differences stored back in a field: in the coordinate type.
template <class N>
N StoredField(decltype(WrapSum(N(), N())) v)
{
    if constexpr (std::is_same_v<N, float>)
        return v;
    else
        return static_cast<N>(static_cast<uint32_t>(Bits(v)));
}

} // namespace kx::misc
