#pragma once
// The platform layer on SDL2: the main window, the message loop with its nested loops, the single instance,
// the system cursor and the coordinate conversions. The pointer's tracking and the video's start have their own files.

#include "platform/SystemIntegration.h"
#include "platform/posix/SingleInstance.h"
#include "platform/sdl/SdlPointerTracker.h"

#include <array>
#include <deque>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace kx::platform {

class CSdlSystemIntegration : public core::CSystemIntegration {
public:
    // What the run needs of a display: a window the player sees, or nothing (a run that writes the game's
    // images and ends takes SDL's offscreen or dummy driver where no display can be used).
    enum class Display { Required, Optional };

    explicit CSdlSystemIntegration(bool resizable, Display display = Display::Required);
    ~CSdlSystemIntegration() override;

    void SetClient(Client* client) override { m_client = client; }

    bool Init() override;
    std::string GetFailureText() const override { return m_failure; }
    void Run() override { MessagePump(); }
    void Stop() override { m_stopRequested = true; }
    void Release() override;
    bool CheckSingleInstance() override;
    void RunNested() override { MessagePump(); }
    void BreakNested() override { m_breakNested = true; }
    bool CreateMainWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) override;
    bool GetDesktopSize(uint32_t& width, uint32_t& height) override;
    core::WindowMessage& GetCurrentMessage() override;
    void DefaultWindowProc() override;
    void GetClientRect(misc::Rect<int>& rect) override;
    void AdjustWindowRect(misc::Rect<int>& rect) override;
    void GetWorkArea(misc::Rect<int>& rect) override;
    void ScreenToClient(misc::Vector<int>& point) override;
    void ClientToScreen(misc::Vector<int>& point) override;
    void SetCursorPos(misc::Vector<int> point) override;
    void SetCursorPosInWindow(misc::Vector<int> client) override;
    void GetCursorPos(misc::Vector<int>& point) override;
    void SetCursorType(uint32_t kind, bool apply) override;
    uint32_t GetCursorType() const override { return m_cursorKind; }
    void ApplyCursor(bool show) override;
    bool IsCursorVisible() const override { return m_cursorVisible; }
    void ShowMainWindow(int command) override;
    void GetScreenDpi(float& x, float& y) override;
    void* GetNativeWindow() const override { return m_window; }
    void ConfineCursor(bool confine) override;
    void CaptureMouse(bool capture) override;
    uint32_t GetKeyboardModifiers() const override;

    // Runs one window message through the window procedure, as if the system had sent it.
    int64_t SendMessage(const core::WindowMessage& message);
    // Creates later windows hidden (the headless test harness).
    void SetWindowHidden(bool hidden) { m_hidden = hidden; }
    bool IsVideoReady() const { return m_videoReady; }
    uint32_t GetNotifyMessage() const { return m_notifyMessage; }
    // Depth of window messages being handled right now (nested sends included).
    size_t GetMessageDepth() const { return m_messages.size(); }

private:
    void MessagePump();
    void TellStopRequest();
    void DispatchEvent(const SDL_Event& incoming);
    bool HoldFocusChangeOfBox(const SDL_Event& event);
    void TellFocusAfterBox();
    void GiveWayOnFocusChange(const SDL_Event& event);
    int64_t WindowProc(const core::WindowMessage& message);
    void ReadDesktopMode();
    void ApplySystemCursor();
    void OfferFixedSizeFrame();

    SDL_Window* m_window = nullptr;
    bool m_stopRequested = false;
    bool m_breakNested = false;
    bool m_stopTold = false;
    uint32_t m_notifyMessage = 0;
    CSingleInstance m_instance;
    uint32_t m_desktopWidth = 0;
    uint32_t m_desktopHeight = 0;
    uint32_t m_cursorKind = core::CursorArrow;
    bool m_cursorVisible = true;
    bool m_resizable = false;
    bool m_hidden = false;
    bool m_videoReady = false;
    std::string m_failure;
    // The focus as the application last heard it, and the last change a box made meanwhile (-1: none): that one
    // is told only once the box's own focus changes have settled, and only if it differs.
    bool m_focusTold = true;
    int m_focusAfterBox = -1;
    // A message handled while another one is being handled gets its own record, so the outer handler still
    // reads its own message when the inner one returns.
    std::deque<core::WindowMessage> m_messages;
    core::WindowMessage m_idleMessage;
    Client* m_client = nullptr;
    std::array<SDL_Cursor*, 4> m_cursors{};
    // The modifier keys (SDL bits) as of the event being handled: SDL's own state is already that of the last
    // event queued, which a fast "shift+b" has released before its "b" is handled.
    uint16_t m_eventModifiers = 0;
    // A full-screen window that gave way to another program (minimised, no longer above the others) and the
    // SDL full-screen flags it had, to take up again when the player comes back.
    bool m_gaveWay = false;
    uint32_t m_fullScreenFlags = 0;
    // Where the pointer is over the window; a motion it makes up goes through DispatchEvent.
    CSdlPointerTracker m_pointer;
    // Frame extents of a decorated window, learnt once a window exists (unknown before: 0).
    int m_frameLeft = 0, m_frameTop = 0, m_frameRight = 0, m_frameBottom = 0;
};

} // namespace kx::platform
