#pragma once
// Texts as the form controls' bindings pass them: wide results kept until the next call.

#include <string>
#include <utility>

namespace kx::bindings {

// The text lives until the next call, long enough for the binding to copy it into Lua.
inline const char16_t* WideResult(std::u16string text)
{
    static thread_local std::u16string kept;
    kept = std::move(text);
    return kept.c_str();
}

} // namespace kx::bindings
