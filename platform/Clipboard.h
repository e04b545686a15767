#pragma once
// Plain Unicode text on the system clipboard, for the edit widgets and the scripts. Implemented by the platform
// backend (platform/sdl/).

#include <string>

namespace kx::misc {

// Empties the output; false when the clipboard holds no text or cannot be read.
bool ReadWindowsClipboardAsText(std::u16string& text);
// Puts the text up to its first zero character on the clipboard.
bool WriteWindowsClipboardAsText(const std::u16string& text);

} // namespace kx::misc
