/*
 * Moves text between SDL's UTF-8 clipboard and the callers' UTF-16 strings; reading empties the
 * target first, so a failed read leaves it empty.
 */
#include "platform/Clipboard.h"

#include "platform/sdl/SdlText.h"

#include <SDL.h>

namespace kx::misc {

bool ReadWindowsClipboardAsText(std::u16string& text)
{
    text.clear();
    if (!SDL_HasClipboardText())
        return false;
    char* data = SDL_GetClipboardText();
    if (!data)
        return false;
    text = platform::Utf8ToUtf16(data);
    // SDL allocated this copy, so SDL_free must release it.
    SDL_free(data);
    return true;
}

bool WriteWindowsClipboardAsText(const std::u16string& text)
{
    const std::u16string_view visible(text.c_str()); // stops at the first zero character
    const std::string utf8 = platform::Utf16ToUtf8(visible);
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

} // namespace kx::misc
