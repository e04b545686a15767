#pragma once
// SDL events in, window-message records out: the numbers, virtual keys and parameter packing that the
// application's message tables are written for.

#include "platform/WindowMessage.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace kx::platform {

// The input state the translation reads besides the event, so tests can pin it.
struct SdlInputState {
    uint16_t modifiers = 0;    // SDL_Keymod
    uint32_t mouseButtons = 0; // SDL_BUTTON masks held after the event
    int globalMouseX = 0;      // cursor in screen coordinates (for the wheel)
    int globalMouseY = 0;
    int clientWidth = 0; // window client size (for size messages)
    int clientHeight = 0;
};

class CSdlEventTranslator {
public:
    // Appends the messages for one event. Events of other windows and events without a message give none.
    // Window-less events that end the program (quit, terminating) are addressed to the main window.
    static void Translate(const SDL_Event& event, const SdlInputState& state, void* mainWindow, uint32_t mainWindowId,
                          std::vector<core::WindowMessage>& out);

    // Virtual-key code for an SDL key; 0 when the window system had no code for it.
    static uint32_t VirtualKeyFromSdl(SDL_Keycode key);
};

} // namespace kx::platform
