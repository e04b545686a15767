#pragma once
// Window-message records: the platform layer turns its native events into these, with the engine's fixed
// message numbers and parameter packing, the same on every platform, so that the message tables stay tables.

#include <cstdint>

namespace kx::core {

struct WindowMessage {
    void* window = nullptr; // the native window the message is for; null for thread messages
    uint32_t message = 0;
    uint64_t wParam = 0; // "first parameter"
    int64_t lParam = 0;  // "second parameter"
    int64_t result = 0;
};

// Message numbers.
enum : uint32_t {
    MsgNull = 0,
    MsgSize = 5,
    MsgPaint = 15,
    MsgClose = 16,
    MsgQuit = 18,
    MsgEraseBackground = 20,
    MsgEndSession = 22,
    MsgSettingChange = 26,
    MsgActivateApp = 28,
    MsgSetCursor = 32,
    MsgGetMinMaxInfo = 36,
    MsgDisplayChange = 126,
    MsgKeyDown = 256,
    MsgKeyUp = 257,
    MsgChar = 258,
    MsgDeadChar = 259,
    MsgSysKeyDown = 260,
    MsgSysKeyUp = 261,
    MsgSysCommand = 274,
    MsgMouseMove = 512,
    MsgLButtonDown = 513,
    MsgLButtonUp = 514,
    MsgLButtonDblClk = 515,
    MsgRButtonDown = 516,
    MsgRButtonUp = 517,
    MsgRButtonDblClk = 518,
    MsgMButtonDown = 519,
    MsgMButtonUp = 520,
    MsgMButtonDblClk = 521,
    MsgMouseWheel = 522,
    // The pointer left the window's client area.
    MsgMouseLeave = 675,
    MsgNcRenderingChanged = 799,
    // Asked for by a taskbar that shows a window's thumbnail: Linux desktops have none, and the window's default
    // handling is all it gets.
    MsgSendIconicThumbnail = 803,
    // First number of the range the window system hands out for registered messages; the single-instance
    // raise request uses it.
    MsgRegisteredFirst = 0xC000,
};

// First parameter of MsgSize.
enum : uint32_t { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };

// Key-state bits of the first parameter of mouse messages.
enum : uint32_t {
    MouseKeyLButton = 0x01,
    MouseKeyRButton = 0x02,
    MouseKeyShift = 0x04,
    MouseKeyControl = 0x08,
    MouseKeyMButton = 0x10
};

// MsgSysCommand: the window-menu-by-keyboard command.
enum : uint32_t { SysCommandKeyMenu = 61696 };

// One wheel notch.
constexpr int WheelDelta = 120;

// Show command that restores a window.
constexpr int ShowCommandRestore = 9;

// Packing helpers for the 16-bit halves of a parameter.
constexpr int64_t MakeLParam(int low, int high)
{
    return static_cast<int64_t>(
        static_cast<uint32_t>((static_cast<uint32_t>(high) & 0xFFFFu) << 16 | (static_cast<uint32_t>(low) & 0xFFFFu)));
}
constexpr int16_t SignedLow(int64_t value) { return static_cast<int16_t>(value & 0xFFFF); }
constexpr int16_t SignedHigh(int64_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
constexpr uint16_t Low16(uint64_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t High16(uint64_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

} // namespace kx::core
