#include "platform/sdl/SdlMessageBox.h"

#include "core/diag/MessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace kx::platform {

bool ShowSdlMessageBox(const std::string& captionUtf8, const std::string& textUtf8)
{
    if (const char* off = std::getenv("KX_SUPPRESS_MESSAGE_BOXES"); off && std::strcmp(off, "1") == 0)
        return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8.c_str(), textUtf8.c_str(), nullptr) == 0;
}

void InstallSdlMessageBoxHook()
{
    diag::SetMessageBoxHook([](const char* caption, const char* text) {
        return ShowSdlMessageBox(caption ? caption : "", text ? text : "");
    });
}

} // namespace kx::platform
