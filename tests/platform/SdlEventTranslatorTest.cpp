/*
 * Hand-built SDL events go through the static translator, and the window messages that come out
 * are compared field by field. No SDL window is opened here: the handle and the id are constants,
 * and whatever an event does not carry itself, such as the held modifiers, the pointer on the
 * screen or the client size, is passed in as an SdlInputState. Each test fills an event, calls the
 * local Translate helper and looks at message, wParam and lParam, whose bit layout follows the
 * Win32 messages. The tests share no changing state, so their order does not matter.
 */
#include "platform/sdl/SdlEventTranslator.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace kx::core;
using kx::platform::CSdlEventTranslator;
using kx::platform::SdlInputState;

// Only an identity to compare with: no object stands at this address, so nothing may read through
// it.
void* const Window = reinterpret_cast<void*>(0x1234);
constexpr uint32_t WindowId = 7;

// The list is new on every call, so a size of 1 means that this one event gave exactly one
// message.
std::vector<WindowMessage> Translate(const SDL_Event& e, const SdlInputState& state = {})
{
    std::vector<WindowMessage> out;
    CSdlEventTranslator::Translate(e, state, Window, WindowId, out);
    return out;
}

SDL_Event Key(uint32_t type, SDL_Keycode sym, uint16_t mod = 0, uint8_t repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = WindowId;
    e.key.keysym.sym = sym;
    // The same scancode for every key, so the virtual key codes and the extended flag expected
    // below can only come from the keycode in sym.
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

TEST(SdlEventTranslator, KeysBecomeVirtualKeyMessages)
{
    struct Case {
        SDL_Keycode sym;
        // A key without a mapping (SDLK_UNKNOWN) still gives a key message, with code 0.
        uint32_t vk;
    } cases[] = {{SDLK_a, 'A'},           {SDLK_z, 'Z'},           {SDLK_0, '0'},
                 {SDLK_LEFT, VkLeft},     {SDLK_RIGHT, VkRight},   {SDLK_UP, VkUp},
                 {SDLK_DOWN, VkDown},     {SDLK_HOME, VkHome},     {SDLK_END, VkEnd},
                 {SDLK_PAGEUP, VkPrior},  {SDLK_PAGEDOWN, VkNext}, {SDLK_INSERT, VkInsert},
                 {SDLK_DELETE, VkDelete}, {SDLK_SPACE, VkSpace},   {SDLK_BACKSPACE, VkBack},
                 {SDLK_RETURN, VkReturn}, {SDLK_TAB, VkTab},       {SDLK_ESCAPE, VkEscape},
                 {SDLK_F1, VkF1},         {SDLK_F12, VkF12},       {SDLK_SLASH, VkOem2},
                 {SDLK_F13, VkF13},       {SDLK_LCTRL, VkControl}, {SDLK_UNKNOWN, 0}};
    for (const Case& c : cases) {
        const auto down = Translate(Key(SDL_KEYDOWN, c.sym));
        // ASSERT, not EXPECT: with an empty list the lines after it would read past its end.
        ASSERT_EQ(down.size(), 1u) << c.sym;
        EXPECT_EQ(down[0].message, MsgKeyDown) << c.sym;
        EXPECT_EQ(down[0].wParam, c.vk) << c.sym;
        EXPECT_EQ(down[0].window, Window);
    }
}

TEST(SdlEventTranslator, KeyDataCarriesRepeatReleaseAndAlt)
{
    const auto first = Translate(Key(SDL_KEYDOWN, SDLK_a));
    // The low 16 bits hold the repeat count; bit 30 says the key was already down, bit 31 that it
    // is being released.
    EXPECT_EQ(first[0].lParam & 0xFFFF, 1);
    EXPECT_EQ((first[0].lParam >> 30) & 1, 0);
    const auto repeat = Translate(Key(SDL_KEYDOWN, SDLK_a, 0, 1));
    EXPECT_EQ((repeat[0].lParam >> 30) & 1, 1);
    const auto up = Translate(Key(SDL_KEYUP, SDLK_a));
    EXPECT_EQ(up[0].message, MsgKeyUp);
    EXPECT_EQ((up[0].lParam >> 31) & 1, 1);
    // With Alt held (and for F10) the keys are system keys.
    const auto alt = Translate(Key(SDL_KEYDOWN, SDLK_x, KMOD_LALT));
    EXPECT_EQ(alt[0].message, MsgSysKeyDown);
    EXPECT_EQ((alt[0].lParam >> 29) & 1, 1);
    // F10 is a system key with no modifier held.
    EXPECT_EQ(Translate(Key(SDL_KEYUP, SDLK_F10))[0].message, MsgSysKeyUp);
    // Extended keys are flagged.
    EXPECT_EQ((Translate(Key(SDL_KEYDOWN, SDLK_LEFT))[0].lParam >> 24) & 1, 1);
}

TEST(SdlEventTranslator, TextInputGivesOneCharacterPerUtf16Unit)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId;
    // Six bytes of UTF-8 give three messages. U+1F3B2 needs a surrogate pair: less 0x10000 it is
    // 0xF3B2, whose upper bits 0x3C give 0xD83C and whose lower ten bits 0x3B2 give 0xDFB2.
    std::strcpy(e.text.text, "ä\xF0\x9F\x8E\xB2"); // U+00E4 and U+1F3B2
    const auto out = Translate(e);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].message, MsgChar);
    EXPECT_EQ(out[0].wParam, 0xE4u);
    EXPECT_EQ(out[1].wParam, 0xD83Cu);
    EXPECT_EQ(out[2].wParam, 0xDFB2u);
}

TEST(SdlEventTranslator, MouseButtonsPackPositionAndKeyState)
{
    SdlInputState state;
    // SDL's button events have no modifier field, so Shift and Control come from the state; the
    // left or the right key of a pair counts alike.
    state.modifiers = KMOD_LSHIFT | KMOD_RCTRL;
    state.mouseButtons = SDL_BUTTON_LMASK;
    struct Case {
        uint32_t type;
        // The second click of a row is the double click and the third is a plain press again; a
        // release ignores the count.
        uint8_t button, clicks;
        uint32_t message;
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, MsgLButtonDown},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, MsgLButtonDblClk},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, MsgLButtonDown},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, MsgLButtonUp},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, MsgRButtonDblClk},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, MsgRButtonUp},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, MsgMButtonDown},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, MsgMButtonDblClk},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        e.button.windowID = WindowId;
        e.button.button = c.button;
        e.button.clicks = c.clicks;
        // A negative x, as when a drag leaves the window: -3 is 0xFFFD in the low half and must
        // not spill into the high half, which holds 700.
        e.button.x = -3;
        e.button.y = 700;
        const auto out = Translate(e, state);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message);
        EXPECT_EQ(SignedLow(out[0].lParam), -3);
        EXPECT_EQ(SignedHigh(out[0].lParam), 700);
        // The same in every row, the right button's and the releases too: the held buttons are
        // read from the state, not from the button of the event.
        EXPECT_EQ(out[0].wParam, MouseKeyLButton | MouseKeyShift | MouseKeyControl);
    }
    SDL_Event extra{};
    extra.type = SDL_MOUSEBUTTONDOWN;
    extra.button.windowID = WindowId;
    extra.button.button = SDL_BUTTON_X1;
    EXPECT_TRUE(Translate(extra).empty());
}

TEST(SdlEventTranslator, WheelNotchesAreMultiplesOf120InScreenCoordinates)
{
    SdlInputState state;
    // The wheel message takes its position from here; the event's own fields are left at zero.
    state.globalMouseX = 1500;
    state.globalMouseY = 20;
    struct Case {
        float y;
        uint32_t direction;
        int delta;
    } cases[] = {{1, SDL_MOUSEWHEEL_NORMAL, 120},
                 {-2, SDL_MOUSEWHEEL_NORMAL, -240},
                 {0.5f, SDL_MOUSEWHEEL_NORMAL, 60},
                 {1, SDL_MOUSEWHEEL_FLIPPED, -120}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = WindowId;
        e.wheel.preciseY = c.y;
        // The whole-number field cuts 0.5 to 0, so the expected 60 can only come from preciseY.
        e.wheel.y = static_cast<int>(c.y);
        e.wheel.direction = c.direction;
        const auto out = Translate(e, state);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, MsgMouseWheel);
        // The delta is signed in the high half of wParam: -240 is stored as 0xFF10 and would read
        // as 65296 without the cast.
        EXPECT_EQ(static_cast<int16_t>(High16(out[0].wParam)), c.delta);
        EXPECT_EQ(SignedLow(out[0].lParam), 1500);
        EXPECT_EQ(SignedHigh(out[0].lParam), 20);
    }
}

TEST(SdlEventTranslator, WindowEventsBecomeSizeActivationCloseAndPaint)
{
    SdlInputState state;
    state.clientWidth = 800;
    state.clientHeight = 600;
    struct Case {
        uint8_t event;
        uint32_t message;
        uint64_t wParam;
    } cases[] = {{SDL_WINDOWEVENT_MINIMIZED, MsgSize, SizeMinimized},
                 {SDL_WINDOWEVENT_MAXIMIZED, MsgSize, SizeMaximized},
                 {SDL_WINDOWEVENT_RESTORED, MsgSize, SizeRestored},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, MsgActivateApp, 1},
                 {SDL_WINDOWEVENT_FOCUS_LOST, MsgActivateApp, 0},
                 {SDL_WINDOWEVENT_CLOSE, MsgClose, 0},
                 {SDL_WINDOWEVENT_EXPOSED, MsgPaint, 0},
                 {SDL_WINDOWEVENT_ENTER, MsgSetCursor, 0}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = WindowId;
        e.window.event = c.event;
        const auto out = Translate(e, state);
        // As an int, since a uint8_t would be printed as a character.
        ASSERT_EQ(out.size(), 1u) << int(c.event);
        EXPECT_EQ(out[0].message, c.message) << int(c.event);
        EXPECT_EQ(out[0].wParam, c.wParam) << int(c.event);
    }
    // Another window's events are not ours; quit (also from SIGTERM) goes to the main window.
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    // Apart from the id this is the close event that gave MsgClose above, so the id alone makes
    // the result empty.
    other.window.windowID = WindowId + 1;
    other.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(Translate(other).empty());
    SDL_Event quit{};
    // A quit event names no window, so it must get through without the id matching.
    quit.type = SDL_QUIT;
    const auto out = Translate(quit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, MsgQuit);
    EXPECT_EQ(out[0].window, Window);
}

} // namespace
