#include "platform/sdl/SdlSystemIntegration.h"

#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"
#include "core/diag/Logger.h"
#include "core/files/UserFolders.h"
#include "core/time/ScriptTimeLimit.h"
#include "platform/FramePipeline.h"
#include "platform/sdl/SdlEventTranslator.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlVideoStart.h"
#include "platform/x11/X11DisplayWatch.h"
#include "platform/x11/X11WindowActions.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <iterator>
#include <utility>
#include <vector>

namespace kx::platform {

using namespace kx::core;

namespace {

bool IsCloseEvent(const SDL_Event& event)
{
    return event.type == SDL_QUIT || event.type == SDL_APP_TERMINATING ||
           (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

int HearClose(void*, SDL_Event* event)
{
    if (IsCloseEvent(*event) && !core::IsStopRequested())
        core::RequestStop(0);
    return 1;
}

// While a script waits for a command the loop does not run: the window's close is heard from the wait
// (core/StopRequest.h) as the loop would hear it, a request to end the game, which ends the command. The events stay
// queued for the loop, which runs the close once the script has returned.
void HearCloseDuringWait()
{
    SDL_Event queued[64];
    for (const auto [first, last] :
         {std::pair{SDL_QUIT, SDL_APP_TERMINATING}, std::pair{SDL_WINDOWEVENT, SDL_WINDOWEVENT}}) {
        const int count = SDL_PeepEvents(queued, int(std::size(queued)), SDL_PEEKEVENT, first, last);
        for (int i = 0; i < count; ++i)
            HearClose(nullptr, &queued[i]);
    }
    SDL_AddEventWatch(&HearClose, nullptr);
    SDL_PumpEvents();
    SDL_DelEventWatch(&HearClose, nullptr);
}

} // namespace

CSdlSystemIntegration::CSdlSystemIntegration(bool resizable, Display display)
    : m_resizable(resizable), m_pointer([this](const SDL_Event& event) { DispatchEvent(event); })
{
    KeepFrameMemoryMapped();
    // SDL counts a press as the next click of a series (the clicks the event translator makes double clicks of) when
    // it comes within the double-click time and within this radius of the last press; its own 32 pixels, meant for
    // fingers, make a miss and a quick find a few dozen pixels away one double click. The desktop's box is a few
    // pixels wide. Read when the mouse starts with the video; a value in the environment still wins.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    // A click on the window while another has the focus brings it to the front and reaches what lies under the
    // pointer, as in other programs' windows: SDL's own default drops a press that comes with the focus (which a
    // window manager gives on that very press), and the button then heard only a release.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (StartSdlVideo(display == Display::Optional, m_failure))
        m_videoReady = true;
    else
        KX_LOG("app", diag::LogError, "SDL video could not start: %s", m_failure.c_str());
    // Without video no box can appear: what it would say goes to standard error at once.
    if (m_videoReady)
        InstallSdlMessageBoxHook();
    ReadDesktopMode();
    // No processor pinning: every thread started later would inherit the mask (sound, video, the rasteriser's
    // threads), and every copy of the game would share one processor. The monotonic clock needs none.
}

CSdlSystemIntegration::~CSdlSystemIntegration()
{
    Release();
    for (SDL_Cursor*& cursor : m_cursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    // SDL's video stays up until the process ends: shutting it down unloads the GL driver, whose own
    // allocations then show up as leaks of an unknown module in the sanitizer builds.
}

void CSdlSystemIntegration::ReadDesktopMode()
{
    SDL_DisplayMode mode{};
    if (m_videoReady && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        m_desktopWidth = static_cast<uint32_t>(mode.w);
        m_desktopHeight = static_cast<uint32_t>(mode.h);
    }
}

bool CSdlSystemIntegration::Init()
{
    // Nothing to register with SDL; a display is what the window will need.
    return m_videoReady;
}

void CSdlSystemIntegration::Release()
{
    if (m_window) {
        core::SetCommandWaitCheck(nullptr);
        UnwatchX11Display();
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        m_pointer.SetWindow(nullptr);
        m_instance.Release();
    }
}

bool CSdlSystemIntegration::CheckSingleInstance()
{
    const std::u16string product = m_client ? m_client->GetProductName() : std::u16string();
    if (product.empty())
        return true;
    m_notifyMessage = MsgRegisteredFirst;
    return m_instance.Acquire(Utf16ToUtf8(product), GetUserRuntimeFolder());
}

void CSdlSystemIntegration::MessagePump()
{
    while (!m_breakNested) {
        while (!m_stopRequested) {
            SDL_Event event;
            if (!m_pointer.Poll(event))
                break;
            DispatchEvent(event);
        }
        if (m_stopRequested)
            break;
        // Another thread's X call found the display lost: the close is the main thread's.
        EndIfX11DisplayLost();
        if (m_pointer.IsRecheckDue())
            m_pointer.Recheck();
        if (core::IsStopRequested() && !m_stopTold) {
            TellStopRequest();
            continue;
        }
        TellFocusAfterBox();
        if (m_instance.PollRaiseRequest() && m_window) {
            WindowMessage raise;
            raise.window = m_window;
            raise.message = m_notifyMessage;
            WindowProc(raise);
        }
        if (m_client) {
            m_client->Update();
            m_client->Render();
        }
    }
    m_breakNested = false;
}

void CSdlSystemIntegration::TellStopRequest()
{
    m_stopTold = true;
    if (const int signal = core::StopSignal())
        KX_LOG("app", diag::LogInfo, "the game is asked to end (signal %d): it shuts down", signal);
    else if (const int status = core::RequestedExitStatus(); status >= 0)
        KX_LOG("app", diag::LogInfo, "the game is asked to end (an exit with status %d): it shuts down", status);
    else
        KX_LOG("app", diag::LogInfo, "the game is asked to end (its window closed): it shuts down");
    // The scripts that ran at the request have ended (their calls were refused since): the close's own calls (the
    // scripts keep where the player is) run again, each under the close's short limit. A further request ends them.
    core::CScriptTimeLimit::BeginClose();
    // As a close of the window: the game's own close runs (the scripts keep where the player is) before the loop ends.
    if (m_window) {
        WindowMessage quit;
        quit.window = m_window;
        quit.message = MsgQuit;
        WindowProc(quit);
    }
    // Whatever the game made of it, the loop ends.
    Stop();
}

bool CSdlSystemIntegration::HoldFocusChangeOfBox(const SDL_Event& event)
{
    if (event.type != SDL_WINDOWEVENT ||
        (event.window.event != SDL_WINDOWEVENT_FOCUS_GAINED && event.window.event != SDL_WINDOWEVENT_FOCUS_LOST))
        return false;
    const bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
    if (IsFocusSettlingAfterBox()) {
        m_focusAfterBox = gained ? 1 : 0;
        return true;
    }
    m_focusAfterBox = -1;
    m_focusTold = gained;
    return false;
}

void CSdlSystemIntegration::TellFocusAfterBox()
{
    if (m_focusAfterBox < 0 || IsFocusSettlingAfterBox() || !m_window)
        return;
    const bool gained = m_focusAfterBox == 1;
    m_focusAfterBox = -1;
    if (gained == m_focusTold)
        return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(m_window);
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    DispatchEvent(event);
}

// A full-screen game stays above every window: when the player switches to another program it minimises and stops
// being on top, as full-screen games on Linux desktops do, and when the player comes back (the task bar, a window
// switcher) it covers the screen and stays on top again, as it was.
void CSdlSystemIntegration::GiveWayOnFocusChange(const SDL_Event& event)
{
    if (!m_window || event.type != SDL_WINDOWEVENT)
        return;
    const uint8_t kind = event.window.event;
    if (kind == SDL_WINDOWEVENT_FOCUS_LOST && !m_gaveWay && m_client && m_client->IsRendererFullScreen()) {
        m_gaveWay = true;
        m_fullScreenFlags = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        KX_LOG("app", diag::LogInfo, "full screen gives way to another window: minimised");
        m_pointer.HoldStill();
        m_pointer.KeepStill([this] {
            SDL_SetWindowAlwaysOnTop(m_window, SDL_FALSE);
            SDL_MinimizeWindow(m_window);
        });
    } else if ((kind == SDL_WINDOWEVENT_FOCUS_GAINED || kind == SDL_WINDOWEVENT_RESTORED) && m_gaveWay) {
        m_gaveWay = false;
        m_pointer.EndHoldSoon();
        if (!m_client || !m_client->IsRendererFullScreen())
            return; // windowed meanwhile: nothing to take up again
        KX_LOG("app", diag::LogInfo, "full screen again");
        m_pointer.KeepStill([this] {
            if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)
                SDL_RestoreWindow(m_window);
            if (m_fullScreenFlags &&
                (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != m_fullScreenFlags)
                SDL_SetWindowFullscreen(m_window, m_fullScreenFlags);
            SDL_SetWindowAlwaysOnTop(m_window, SDL_TRUE);
            SDL_RaiseWindow(m_window);
        });
    }
}

void CSdlSystemIntegration::DispatchEvent(const SDL_Event& incoming)
{
    SDL_Event event = incoming;
    // A box takes the focus and gives it back: the call that showed it must not hear of that again.
    if (HoldFocusChangeOfBox(event))
        return;
    GiveWayOnFocusChange(event);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        m_eventModifiers = event.key.keysym.mod;
    else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        // Keys pressed or released while another window had the focus sent no events here.
        m_eventModifiers = static_cast<uint16_t>(SDL_GetModState());
    if (!m_pointer.Track(event))
        return;
    SdlInputState state;
    state.modifiers = m_eventModifiers;
    state.mouseButtons = SDL_GetMouseState(nullptr, nullptr);
    misc::Vector<int> pointer;
    GetCursorPos(pointer);
    state.globalMouseX = pointer.X;
    state.globalMouseY = pointer.Y;
    if (m_window)
        SDL_GetWindowSize(m_window, &state.clientWidth, &state.clientHeight);
    std::vector<WindowMessage> messages;
    CSdlEventTranslator::Translate(event, state, m_window, m_window ? SDL_GetWindowID(m_window) : 0, messages);
    for (const WindowMessage& message : messages) {
        // The window's close is a stop request as a signal is, on the same road: told between frames, the close's
        // scripts under their short limit, no boxes, and the process ended anyway when the close does not end.
        if (message.message == MsgClose || message.message == MsgQuit || message.message == MsgEndSession) {
            if (!core::IsStopRequested())
                core::RequestStop(0);
            continue;
        }
        WindowProc(message);
    }
    m_pointer.NoteRecheck(event);
}

int64_t CSdlSystemIntegration::SendMessage(const WindowMessage& message) { return WindowProc(message); }

WindowMessage& CSdlSystemIntegration::GetCurrentMessage()
{
    return m_messages.empty() ? m_idleMessage : m_messages.back();
}

void CSdlSystemIntegration::DefaultWindowProc()
{
    // SDL has already done whatever the system does by default; the record keeps result 0.
    GetCurrentMessage().result = 0;
}

int64_t CSdlSystemIntegration::WindowProc(const WindowMessage& incoming)
{
    m_messages.push_back(incoming);
    m_messages.back().result = 0;
    const auto current = [this]() -> WindowMessage& { return m_messages.back(); };
    const auto general = [&] {
        if (m_notifyMessage != 0 && current().message == m_notifyMessage && m_window) {
            KX_LOG("app", diag::LogInfo, "another instance asked this one to come to the front");
            if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)
                SDL_RestoreWindow(m_window);
            SDL_RaiseWindow(m_window);
        }
        if (m_client)
            m_client->OnWindowMessage();
        else
            DefaultWindowProc();
    };

    if (current().window == nullptr || current().window != m_window) {
        DefaultWindowProc();
    } else {
        uint32_t width = 0, height = 0;
        bool is32 = true;
        if (m_client)
            m_client->GetRendererMode(width, height, is32);
        const bool windowed = !m_client || !m_client->IsRendererFullScreen();
        switch (current().message) {
        case MsgPaint:
            if (m_client)
                m_client->Render();
            current().result = 0;
            break;
        case MsgEraseBackground:
            current().result = 1;
            break;
        case MsgSettingChange:
        case MsgNcRenderingChanged:
            if (windowed) {
                if (m_client)
                    m_client->RequestModeChange(is32);
                current().result = 1;
            } else {
                general();
            }
            break;
        case MsgGetMinMaxInfo:
            current().result = 1;
            break;
        case MsgDisplayChange: {
            const uint32_t newWidth = Low16(static_cast<uint64_t>(current().lParam));
            const uint32_t newHeight = High16(static_cast<uint64_t>(current().lParam));
            const bool new32 = current().wParam == 32;
            if (newWidth != width || newHeight != height || new32 != is32) {
                ReadDesktopMode();
                if (m_client)
                    m_client->RequestModeChange(new32);
            }
            current().result = 1;
            break;
        }
        case MsgSysCommand:
            if (current().wParam == SysCommandKeyMenu)
                current().result = 0;
            else
                general();
            break;
        default:
            general();
            break;
        }
    }
    const int64_t result = current().result;
    m_messages.pop_back();
    return result;
}

bool CSdlSystemIntegration::CreateMainWindow(bool fullScreen, bool, uint32_t width, uint32_t height)
{
    if (!m_videoReady)
        return false;
    misc::Rect<int> work;
    GetWorkArea(work);
    int x = 0, y = 0;
    int outerWidth = static_cast<int>(width), outerHeight = static_cast<int>(height);
    if (!fullScreen) {
        misc::Rect<int> outer{0, 0, outerWidth, outerHeight};
        AdjustWindowRect(outer);
        outerWidth = outer.Width;
        outerHeight = outer.Height;
        // SDL places the client area, so the frame's left and top extents are added back.
        x = work.X + work.Width / 2 - outerWidth / 2 + m_frameLeft;
        y = work.Y + work.Height / 2 - outerHeight / 2 + m_frameTop;
    }

    if (m_window) {
        m_gaveWay = false;
        // The game places the pointer itself after a switch of its own.
        m_pointer.EndHold();
        // SDL tells no move or size change of its own making: the pointer is read again after the change.
        m_pointer.RequestRecheck();
        const bool wasFullScreen = m_client && m_client->IsRendererFullScreen();
        if (!fullScreen && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN))
            SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowBordered(m_window, fullScreen ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowResizable(m_window, (!fullScreen && m_resizable) ? SDL_TRUE : SDL_FALSE);
        if (!fullScreen)
            OfferFixedSizeFrame();
        SDL_SetWindowAlwaysOnTop(m_window, fullScreen ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(m_window, static_cast<int>(width), static_cast<int>(height));
        if (fullScreen && width == m_desktopWidth && height == m_desktopHeight)
            // A window the window manager has framed keeps the frame's offsets in SDL until its next events, so
            // a move to (0, 0) lands above and left of the screen; the manager's own full-screen state covers
            // the screen as a window created without a frame does.
            SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        else if (fullScreen)
            SDL_SetWindowPosition(m_window, 0, 0);
        else if (wasFullScreen)
            SDL_SetWindowPosition(m_window, x, y);
    } else {
        uint32_t flags = SDL_WINDOW_OPENGL | (m_hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        if (fullScreen)
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
        else if (m_resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        const std::string title = m_client ? Utf16ToUtf8(m_client->GetWindowTitle()) : std::string();
        m_window = SDL_CreateWindow(title.c_str(), x, y, static_cast<int>(width), static_cast<int>(height), flags);
        if (!m_window) {
            m_failure = std::string("the main window could not be created: ") + SDL_GetError();
            KX_LOG("app", diag::LogError, "%s", m_failure.c_str());
            return false;
        }
        m_pointer.SetWindow(m_window);
        if (!fullScreen) {
            OfferFixedSizeFrame();
            int top = 0, left = 0, bottom = 0, right = 0;
            if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) == 0) {
                m_frameTop = top, m_frameLeft = left, m_frameBottom = bottom, m_frameRight = right;
            }
        }
        SDL_StartTextInput();
        ApplySystemCursor();
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        core::SetCommandWaitCheck(&HearCloseDuringWait);
        if (SDL_GetWindowWMInfo(m_window, &wm) && wm.subsystem == SDL_SYSWM_X11)
            WatchX11Display(wm.info.x11.display, wm.info.x11.window, [this] {
                if (m_client)
                    m_client->OnDisplayLost();
            });
    }
    return true;
}

// A window of a fixed size offers no maximise on its frame: the window manager would grow it, and the game would give
// it back its size at once. SDL writes the same hints when the frame comes back, so they follow every change of it.
void CSdlSystemIntegration::OfferFixedSizeFrame()
{
    if (m_resizable || !m_window)
        return;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(m_window, &wm) && wm.subsystem == SDL_SYSWM_X11)
        OfferFixedSizeActions(wm.info.x11.display, wm.info.x11.window);
}

bool CSdlSystemIntegration::GetDesktopSize(uint32_t& width, uint32_t& height)
{
    width = m_desktopWidth;
    height = m_desktopHeight;
    return true;
}

void CSdlSystemIntegration::GetClientRect(misc::Rect<int>& rect)
{
    rect = {};
    if (m_window)
        SDL_GetWindowSize(m_window, &rect.Width, &rect.Height);
}

void CSdlSystemIntegration::AdjustWindowRect(misc::Rect<int>& rect)
{
    rect.Width += m_frameLeft + m_frameRight;
    rect.Height += m_frameTop + m_frameBottom;
}

void CSdlSystemIntegration::GetWorkArea(misc::Rect<int>& rect)
{
    SDL_Rect bounds{};
    if (m_videoReady && SDL_GetDisplayUsableBounds(0, &bounds) == 0)
        rect = {bounds.x, bounds.y, bounds.w, bounds.h};
    else
        rect = {0, 0, static_cast<int32_t>(m_desktopWidth), static_cast<int32_t>(m_desktopHeight)};
}

void CSdlSystemIntegration::ScreenToClient(misc::Vector<int>& point)
{
    int x = 0, y = 0;
    if (m_window)
        SDL_GetWindowPosition(m_window, &x, &y);
    point.X -= x;
    point.Y -= y;
}

void CSdlSystemIntegration::ClientToScreen(misc::Vector<int>& point)
{
    int x = 0, y = 0;
    if (m_window)
        SDL_GetWindowPosition(m_window, &x, &y);
    point.X += x;
    point.Y += y;
}

void CSdlSystemIntegration::SetCursorPos(misc::Vector<int> point)
{
    if (m_videoReady)
        m_pointer.WarpGlobal(point);
}

void CSdlSystemIntegration::SetCursorPosInWindow(misc::Vector<int> client)
{
    if (m_videoReady)
        m_pointer.PlaceInWindow(client);
}

void CSdlSystemIntegration::GetCursorPos(misc::Vector<int>& point)
{
    if (!m_pointer.Get(point)) {
        SDL_GetGlobalMouseState(&point.X, &point.Y);
        return;
    }
    ClientToScreen(point);
}

void CSdlSystemIntegration::SetCursorType(uint32_t kind, bool apply)
{
    m_cursorKind = kind;
    if (apply)
        ApplyCursor(true);
}

void CSdlSystemIntegration::ApplyCursor(bool show)
{
    m_cursorVisible = show;
    ApplySystemCursor();
}

void CSdlSystemIntegration::ApplySystemCursor()
{
    if (!m_videoReady)
        return;
    if (!m_cursorVisible || m_cursorKind >= m_cursors.size()) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    static constexpr SDL_SystemCursor kinds[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                 SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_WAIT};
    SDL_Cursor*& cursor = m_cursors[m_cursorKind];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(kinds[m_cursorKind]);
    if (cursor)
        SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_ENABLE);
}

void CSdlSystemIntegration::ShowMainWindow(int command)
{
    if (m_window && command == ShowCommandRestore)
        SDL_RestoreWindow(m_window);
}

void CSdlSystemIntegration::GetScreenDpi(float& x, float& y)
{
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (!m_videoReady || SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) != 0)
        horizontal = vertical = 0;
    // Xvfb and some drivers report 0: that means unknown, not a zero-sized pixel.
    x = horizontal > 0 ? horizontal : 96.0f;
    y = vertical > 0 ? vertical : 96.0f;
}

void CSdlSystemIntegration::ConfineCursor(bool confine)
{
    if (m_window)
        SDL_SetWindowGrab(m_window, confine ? SDL_TRUE : SDL_FALSE);
}

void CSdlSystemIntegration::CaptureMouse(bool capture)
{
    if (m_videoReady)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

uint32_t CSdlSystemIntegration::GetKeyboardModifiers() const
{
    const uint16_t mod = m_eventModifiers;
    uint32_t bits = 0;
    if (mod & KMOD_SHIFT)
        bits |= ModifierShift;
    if (mod & KMOD_CTRL)
        bits |= ModifierCtrl;
    if (mod & KMOD_ALT)
        bits |= ModifierAlt;
    return bits;
}

} // namespace kx::platform
