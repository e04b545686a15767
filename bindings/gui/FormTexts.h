#pragma once
// Texts and colours as the form controls' bindings pass them: wide results kept until the next call, and colours as
// packed 0xAARRGGBB numbers.

#include "core/misc/Color.h"

#include <cstdint>
#include <string>

namespace kx::bindings {

// The text lives until the next call, long enough for the binding to copy it into Lua.
inline const char16_t* WideResult(std::u16string text)
{
    static thread_local std::u16string kept;
    kept = std::move(text);
    return kept.c_str();
}

inline graphics::Color PackedColor(uint32_t argb)
{
    return graphics::Color(int16_t(argb >> 24), int16_t((argb >> 16) & 0xFF), int16_t((argb >> 8) & 0xFF),
                           int16_t(argb & 0xFF));
}

} // namespace kx::bindings
