#pragma once
// Integer rules of the value classes: conversions from floating point that are defined for every input,
// and 32-bit arithmetic that wraps instead of overflowing.

#include <cstdint>

namespace kxbind::i {

// Truncated toward zero; NaN and values outside the int range give the lowest int, as the processor's
// own conversion does.
inline int TruncateToInt(double v) { return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int>(v) : INT32_MIN; }

// Sign-extended to 64 bits: sums, differences and products of these keep the right low 32 bits.
inline uint64_t Bits(int v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

inline int LowInt(uint64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); }

} // namespace kxbind::i
