/*
 * Turns one SDL event into zero or more window-message records appended to the caller's list.
 * Translate picks the message by event type, and small helpers build its parameters: held buttons
 * and modifiers for mouse messages, virtual key and packed key data for keyboard messages. Nothing
 * is remembered between calls; whatever the event itself lacks, such as the client size or the
 * screen cursor, comes from the SdlInputState passed in. Apart from the two events that end the
 * program, a handled event must carry the main window's id or it is dropped.
 */
#include "platform/sdl/SdlEventTranslator.h"

#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlText.h"

#include <cmath>

namespace kx::platform {

using namespace kx::core;

namespace {

WindowMessage Make(void* window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    WindowMessage m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Either Shift or either Ctrl key sets its flag, since the KMOD masks cover left and right. The
// button mask is the one held after the event, so a left press reports MouseKeyLButton in its own
// message and the matching release no longer does.
uint64_t MouseKeyState(const SdlInputState& state)
{
    uint64_t keys = 0;
    if (state.mouseButtons & SDL_BUTTON_LMASK)
        keys |= MouseKeyLButton;
    if (state.mouseButtons & SDL_BUTTON_RMASK)
        keys |= MouseKeyRButton;
    if (state.mouseButtons & SDL_BUTTON_MMASK)
        keys |= MouseKeyMButton;
    if (state.modifiers & KMOD_SHIFT)
        keys |= MouseKeyShift;
    if (state.modifiers & KMOD_CTRL)
        keys |= MouseKeyControl;
    return keys;
}

// Tells apart keys that share a virtual key: Enter on the keypad and the main Enter both become
// VkReturn, and right and left Ctrl both become VkControl, so this bit in the key data is what
// still separates them.
bool IsExtendedKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
        return true;
    default:
        return false;
    }
}

// Key data as the window system packs it: repeat count 1, scan code in bits 16-23, extended key in bit 24,
// Alt held in bit 29, previously down in bit 30, key released in bit 31.
int64_t KeyData(const SDL_KeyboardEvent& key, bool up)
{
    // For example, the A key has SDL scan code 4: the first press gives 0x00040001, an auto-repeat
    // adds bit 30 for 0x40040001, and the release sets bits 30 and 31 for 0xC0040001. Unsigned
    // arithmetic keeps the shift into bit 31 well defined.
    uint32_t data = 1;
    data |= (static_cast<uint32_t>(key.keysym.scancode) & 0xFF) << 16;
    if (IsExtendedKey(key.keysym.sym))
        data |= 1u << 24;
    if (key.keysym.mod & KMOD_ALT)
        data |= 1u << 29;
    if (up || key.repeat)
        data |= 1u << 30;
    if (up)
        data |= 1u << 31;
    // Widening from unsigned fills the upper half with zeros, so a release stays a positive
    // number; test bit 31, not the sign.
    return static_cast<int64_t>(data);
}

} // namespace

// Ranges that run consecutively in SDL are mapped by offset, the rest one by one. F1-F12 and
// F13-F24 need separate ranges because SDL numbers them in two blocks. Keypad 0 follows keypad 9
// in SDL, so it is left to the switch, while keypad 3 gives VkNumpad0 + 1 + 2. Left and right
// Shift, Ctrl and Alt each collapse into one code.
uint32_t CSdlEventTranslator::VirtualKeyFromSdl(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return VkKeyA + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return VkKey0 + static_cast<uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VkF1 + static_cast<uint32_t>(key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return VkF13 + static_cast<uint32_t>(key - SDLK_F13);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VkNumpad0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE:
        return VkBack;
    case SDLK_TAB:
        return VkTab;
    case SDLK_CLEAR:
        return VkClear;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VkReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VkControl;
    case SDLK_LALT:
    case SDLK_RALT:
        return VkMenu;
    case SDLK_PAUSE:
        return VkPause;
    case SDLK_CAPSLOCK:
        return VkCapital;
    case SDLK_ESCAPE:
        return VkEscape;
    case SDLK_SPACE:
        return VkSpace;
    case SDLK_PAGEUP:
        return VkPrior;
    case SDLK_PAGEDOWN:
        return VkNext;
    case SDLK_END:
        return VkEnd;
    case SDLK_HOME:
        return VkHome;
    case SDLK_LEFT:
        return VkLeft;
    case SDLK_UP:
        return VkUp;
    case SDLK_RIGHT:
        return VkRight;
    case SDLK_DOWN:
        return VkDown;
    case SDLK_PRINTSCREEN:
        return VkSnapshot;
    case SDLK_INSERT:
        return VkInsert;
    case SDLK_DELETE:
        return VkDelete;
    case SDLK_LGUI:
        return VkLWin;
    case SDLK_RGUI:
        return VkRWin;
    case SDLK_APPLICATION:
        return VkApps;
    case SDLK_KP_0:
        return VkNumpad0;
    case SDLK_KP_MULTIPLY:
        return VkMultiply;
    case SDLK_KP_PLUS:
        return VkAdd;
    case SDLK_KP_MINUS:
        return VkSubtract;
    case SDLK_KP_PERIOD:
        return VkDecimal;
    case SDLK_KP_DIVIDE:
        return VkDivide;
    case SDLK_NUMLOCKCLEAR:
        return VkNumLock;
    case SDLK_SCROLLLOCK:
        return VkScroll;
    case SDLK_SEMICOLON:
        return VkOem1;
    case SDLK_EQUALS:
        return VkOemPlus;
    case SDLK_COMMA:
        return VkOemComma;
    case SDLK_MINUS:
        return VkOemMinus;
    case SDLK_PERIOD:
        return VkOemPeriod;
    case SDLK_SLASH:
        return VkOem2;
    case SDLK_BACKQUOTE:
        return VkOem3;
    case SDLK_LEFTBRACKET:
        return VkOem4;
    case SDLK_BACKSLASH:
        return VkOem5;
    case SDLK_RIGHTBRACKET:
        return VkOem6;
    case SDLK_QUOTE:
        return VkOem7;
    default:
        return VkNone;
    }
}

void CSdlEventTranslator::Translate(const SDL_Event& event, const SdlInputState& state, void* mainWindow,
                                    uint32_t mainWindowId, std::vector<WindowMessage>& out)
{
    // A null main window matches no id, so window, key, text and mouse events give nothing until
    // there is a window to address.
    const auto forMain = [&](uint32_t windowId) { return windowId == mainWindowId && mainWindow != nullptr; };
    const int64_t clientSize = MakeLParam(state.clientWidth, state.clientHeight);

    switch (event.type) {
    case SDL_QUIT:
        // Quit has no window id to filter by, so it is passed on even when mainWindow is null; the
        // record then holds a null window.
        out.push_back(Make(mainWindow, MsgQuit, 0, 0));
        break;
    case SDL_APP_TERMINATING:
        out.push_back(Make(mainWindow, MsgEndSession, 1, 0));
        break;
    case SDL_WINDOWEVENT:
        if (!forMain(event.window.windowID))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back(Make(mainWindow, MsgPaint, 0, 0));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // A minimized window reports size 0 instead of the client size, so receivers must look
            // at the SizeMinimized parameter before using the dimensions.
            out.push_back(Make(mainWindow, MsgSize, SizeMinimized, 0));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.push_back(Make(mainWindow, MsgSize, SizeMaximized, clientSize));
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.push_back(Make(mainWindow, MsgSize, SizeRestored, clientSize));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The new size is taken from the event itself, not from the state, so each of several
            // queued size changes reports its own dimensions.
            out.push_back(Make(mainWindow, MsgSize, SizeRestored, MakeLParam(event.window.data1, event.window.data2)));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back(Make(mainWindow, MsgActivateApp, 1, 0));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.push_back(Make(mainWindow, MsgActivateApp, 0, 0));
            break;
        case SDL_WINDOWEVENT_ENTER:
            out.push_back(Make(mainWindow, MsgSetCursor, 0, 0));
            break;
        case SDL_WINDOWEVENT_LEAVE:
            out.push_back(Make(mainWindow, MsgMouseLeave, 0, 0));
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back(Make(mainWindow, MsgClose, 0, 0));
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (!forMain(event.key.windowID))
            break;
        const bool up = event.type == SDL_KEYUP;
        const SDL_Keycode key = event.key.keysym.sym;
        // The window system reports keys pressed with Alt held, and F10, as system keys.
        const bool system =
            (event.key.keysym.mod & KMOD_ALT) || key == SDLK_F10 || key == SDLK_LALT || key == SDLK_RALT;
        // Naming the Alt keys above matters on release: by then SDL may have cleared KMOD_ALT, and
        // without that test Alt would go down as a system key and come up as an ordinary one.
        const uint32_t message = up ? (system ? MsgSysKeyUp : MsgKeyUp) : (system ? MsgSysKeyDown : MsgKeyDown);
        out.push_back(Make(mainWindow, message, VirtualKeyFromSdl(key), KeyData(event.key, up)));
        break;
    }
    // Characters come only from SDL's text input, never from key presses, so a key that types a
    // letter yields a key message and, separately, a character message. A character outside the
    // basic plane gives two: U+1F600 arrives as 0xD83D, then 0xDE00.
    case SDL_TEXTINPUT: {
        if (!forMain(event.text.windowID))
            break;
        // One character message per UTF-16 unit, as the window system sends them.
        for (char16_t unit : Utf8ToUtf16(event.text.text))
            out.push_back(Make(mainWindow, MsgChar, unit, 1));
        break;
    }
    case SDL_MOUSEMOTION:
        // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID; these are dropped here
        // and in the button and wheel cases.
        if (!forMain(event.motion.windowID) || event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        out.push_back(Make(mainWindow, MsgMouseMove, MouseKeyState(state), MakeLParam(event.motion.x, event.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!forMain(event.button.windowID) || event.button.which == SDL_TOUCH_MOUSEID)
            break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Every second press of a series is a double click, as in the window system.
        const bool dbl = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
        // With SDL's click counter, presses 1, 2, 3, 4 of a quick series become down, double
        // click, down, double click. A double click replaces the down message rather than
        // following it, and releases are always plain up messages.
        uint32_t message = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? (dbl ? MsgLButtonDblClk : MsgLButtonDown) : MsgLButtonUp;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? (dbl ? MsgRButtonDblClk : MsgRButtonDown) : MsgRButtonUp;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? (dbl ? MsgMButtonDblClk : MsgMButtonDown) : MsgMButtonUp;
            break;
        default:
            // Other buttons, such as the side buttons, have no message here; returning leaves the
            // list untouched.
            return;
        }
        out.push_back(Make(mainWindow, message, MouseKeyState(state), MakeLParam(event.button.x, event.button.y)));
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (!forMain(event.wheel.windowID) || event.wheel.which == SDL_TOUCH_MOUSEID)
            break;
        // preciseY can be a fraction on smooth-scrolling devices: half a step gives half of
        // WheelDelta. A flipped direction means SDL's value has the opposite sign, so it is turned
        // back first.
        float steps = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        // Movement too small to round to one unit gives no message.
        const int delta = static_cast<int>(std::lround(steps * WheelDelta));
        if (delta == 0)
            break;
        // The delta goes through uint16_t so that a negative value fills only bits 16-31: -120
        // becomes 0xFF88 and the parameter 0xFF880000 plus the key flags. Without that cast the
        // sign would spread into the upper 32 bits. Receivers must read the field back as a signed
        // 16-bit number.
        const uint64_t wParam = (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | MouseKeyState(state);
        // The wheel position is in screen coordinates, unlike move and button messages, which
        // carry positions relative to the window.
        out.push_back(Make(mainWindow, MsgMouseWheel, wParam, MakeLParam(state.globalMouseX, state.globalMouseY)));
        break;
    }
    default:
        break;
    }
}

} // namespace kx::platform
