#pragma once
// The application's only road to the operating system: window, message loop, single instance, cursor and
// coordinate conversions. One implementation per platform lives under platform/.

#include "core/misc/Rect.h"
#include "core/misc/Vector.h"
#include "platform/WindowMessage.h"

#include <cstdint>
#include <string>

namespace kx::core {

// System cursor kinds of the platform layer.
// Modifier bits.
enum : uint32_t { ModifierShift = 1, ModifierCtrl = 2, ModifierAlt = 4 };

enum SystemCursor : uint32_t { CursorArrow = 0, CursorHand = 1, CursorTextBeam = 2, CursorWait = 3 };

class CSystemIntegration {
public:
    // What the platform layer needs from the application: the frame, the message handling and the few values
    // the window and the single-instance check are built from.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void Update() = 0;
        virtual void Render() = 0;
        virtual void OnWindowMessage() = 0;
        virtual std::u16string GetProductName() const = 0;
        virtual std::u16string GetWindowTitle() const = 0;
        // The renderer's current mode, read by the display-change handling and the window setup.
        virtual bool IsRendererFullScreen() const = 0;
        virtual void GetRendererMode(uint32_t& width, uint32_t& height, bool& is32Bit) const = 0;
        // Asks the renderer to re-apply the screen mode at the next frame.
        virtual void RequestModeChange(bool is32Bit) = 0;
        // The display went away under the game; the process ends right after. What must outlive the game
        // (the player's data, the log) is written here, without touching the display.
        virtual void OnDisplayLost() {}
    };

    virtual ~CSystemIntegration() = default;

    virtual void SetClient(Client* client) = 0;

    virtual bool Init() = 0;
    // Why Init, or the last CreateMainWindow, failed, as the player is told it ("the display \":5\" refused the
    // connection: ..."); empty when nothing failed.
    virtual std::string GetFailureText() const { return {}; }
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual void Release() = 0;
    virtual bool CheckSingleInstance() = 0;
    virtual void RunNested() = 0;
    virtual void BreakNested() = 0;
    virtual bool CreateMainWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) = 0;
    virtual bool GetDesktopSize(uint32_t& width, uint32_t& height) = 0;
    virtual WindowMessage& GetCurrentMessage() = 0;
    virtual void DefaultWindowProc() = 0;
    virtual void GetClientRect(misc::Rect<int>& rect) = 0;
    virtual void AdjustWindowRect(misc::Rect<int>& rect) = 0;
    virtual void GetWorkArea(misc::Rect<int>& rect) = 0;
    virtual void ScreenToClient(misc::Vector<int>& point) = 0;
    virtual void ClientToScreen(misc::Vector<int>& point) = 0;
    virtual void SetCursorPos(misc::Vector<int> point) = 0;
    // Puts the pointer at a point of the window's client area: where a window has just moved or changed size, the
    // window system knows its place before the window's own events tell it.
    virtual void SetCursorPosInWindow(misc::Vector<int> client)
    {
        ClientToScreen(client);
        SetCursorPos(client);
    }
    virtual void GetCursorPos(misc::Vector<int>& point) = 0;
    virtual void SetCursorType(uint32_t kind, bool apply) = 0;
    virtual uint32_t GetCursorType() const = 0;
    virtual void ApplyCursor(bool show) = 0;
    virtual bool IsCursorVisible() const = 0;

    // Restores (show command 9) or otherwise changes the main window's show state.
    virtual void ShowMainWindow(int command) = 0;
    // Logical dots per inch of the screen; 96 when the system does not say.
    virtual void GetScreenDpi(float& x, float& y) = 0;
    // Native window handle for the device layer (an SDL_Window* on Linux); null before the first window.
    virtual void* GetNativeWindow() const = 0;
    // Confines the cursor to the window (true) or frees it.
    virtual void ConfineCursor(bool confine) = 0;
    // Mouse capture while a button is held.
    virtual void CaptureMouse(bool capture) = 0;
    // Modifier keys held right now: Shift 1, Ctrl 2, Alt 4.
    virtual uint32_t GetKeyboardModifiers() const = 0;
};

} // namespace kx::core
