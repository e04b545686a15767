#pragma once
// UTF-8 <-> UTF-16 for the texts that cross SDL (window titles, clipboard, text input, message boxes): the core
// converters without their length cap. Invalid input is replaced by U+FFFD rather than dropped, so a bad byte
// cannot swallow the rest of a text.

#include "core/text/TextConversion.h"

namespace kx::platform {

inline std::u16string Utf8ToUtf16(std::string_view text) { return misc::Utf8ToWideUncapped(text); }
inline std::string Utf16ToUtf8(std::u16string_view text) { return misc::WideToUtf8Uncapped(text); }

} // namespace kx::platform
