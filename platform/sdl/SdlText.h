#pragma once
// UTF-8 <-> UTF-16 for the texts that cross SDL (window titles, clipboard, text input, message boxes).
// Invalid input is replaced by U+FFFD rather than dropped, so a bad byte cannot swallow the rest of a text.

#include <string>
#include <string_view>

namespace kx::platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace kx::platform
