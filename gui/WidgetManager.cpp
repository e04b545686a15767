#include "gui/WidgetManager.h"

#include "core/KeyCodes.h"
#include "gui/BaseWindow.h"
#include "gui/Cursor.h"
#include "gui/Platform.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "platform/SystemIntegration.h"
#include "platform/WindowMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace kx::gui {

namespace {

using namespace core; // message numbers and parameter packing of the platform's message records

// The design coordinate of a client pixel: the renderer draws a design point p at p * scale + corner, and a pixel
// shows what lies at its centre. A zero scale (a window of no size) must not divide by zero.
float ToDesign(int client, float corner, float scale)
{
    const float d = float(client) + 0.5f - corner;
    return scale > 0 ? d / scale : d;
}

// The design pixel that holds a design coordinate.
int DesignPixel(float v)
{
    return misc::SaturateTo<int>(std::floor(v)); // NaN (a viewport of no size) gives 0
}

bool IsOff(const CBaseWidget& w) { return w.HasAnyFlag(CBaseWidget::FlagDisabled | CBaseWidget::FlagDead); }

// The window that takes the pointer: a child window is modal.
CBaseWindow* InputWindowOf(CBaseWindow* window)
{
    while (window && window->GetChildWindow())
        window = window->GetChildWindow().get();
    return window;
}

// The widgets of a tree give up what they show for the pointer, such as a button's highlight (not those of child
// windows: those are trees of their own).
void LosePointer(const CBaseWidget& widget)
{
    for (const auto& child : widget.GetWidgets()) {
        child->LosePointer();
        LosePointer(*child);
    }
}

} // namespace

CWidgetManager& CWidgetManager::Instance()
{
    static CWidgetManager manager;
    return manager;
}

CWidgetManager::CWidgetManager() : m_record(&replay::CRecord::Instance()), m_playback(&replay::CPlayback::Instance()) {}

CWidgetManager::~CWidgetManager() = default;

void CWidgetManager::SetReplay(replay::CRecord* record, replay::CPlayback* playback)
{
    m_record = record;
    m_playback = playback;
}

void CWidgetManager::SetMainWindow(const WindowPtr& window) { m_pendingWindow = window; }

void CWidgetManager::SwitchWindow()
{
    if (m_pendingWindow) {
        if (const WindowPtr old = m_currentWindow)
            old->OnWindowClosing();
        m_currentWindow = std::move(m_pendingWindow);
        m_pendingWindow.reset();
        if (const WindowPtr now = m_currentWindow) {
            now->OnWindowOpened();
            now->FocusFirstEditField();
        }
    }
    if (const WindowPtr window = m_currentWindow) {
        if (window->HasAnyFlag(CBaseWidget::FlagDead)) {
            if (m_currentWindow == window)
                m_currentWindow.reset();
        } else if (!window->HasAnyFlag(CBaseWidget::FlagDisabled)) {
            window->Update();
        }
    }
    FollowInputWindow();
}

void CWidgetManager::FollowInputWindow()
{
    const WindowPtr now = InputWindowOf(m_currentWindow.get());
    const bool open = now && CanDeliver() && !IsOff(*now);
    if (now == m_inputWindow && open == m_inputOpen)
        return;
    const bool changed = now != m_inputWindow;
    // A window that stops taking the pointer keeps no highlight: the pointer cannot leave its buttons any more.
    if (m_inputWindow && changed)
        LosePointer(*m_inputWindow);
    m_inputWindow = now;
    m_inputOpen = open;
    if (!m_pointerSeen || (m_playback && m_playback->IsPlaying()))
        return;
    // The window that has it now hears where the pointer rests, as after a move, once it takes input: what lies
    // under it lights, and the cursor takes the look they ask for. Until then the cursor is the plain pointer: no
    // hand is left over from a button of another window.
    if (!changed && !open)
        return;
    std::optional<IntVector> at;
    if (open)
        at = m_currentWindow->AdaptPos(CCursor::Instance().GetPosition());
    RetellPointer(at, CBaseWidget::GetKeyboardState(), false);
}

void CWidgetManager::RetellPointer(const std::optional<IntVector>& at, int state, bool record)
{
    CCursor& cursor = CCursor::Instance();
    cursor.SetPosition(cursor.GetPosition());
    if (at) {
        if (record && m_record && m_record->IsRecording())
            m_record->AddMouseMove(*at, state);
        OnMouseMove(*at, state);
    }
    cursor.Update();
}

void CWidgetManager::Draw(graphics::CRenderer* renderer)
{
    if (const WindowPtr window = m_currentWindow; window && !IsOff(*window))
        window->Draw(renderer);
}

void CWidgetManager::Shutdown()
{
    m_pendingWindow.reset();
    m_currentWindow.reset();
    m_inputWindow.reset();
    m_inputOpen = false;
    m_pointerSeen = false;
}

void CWidgetManager::SetViewport(const misc::Rect<float>& viewport, const misc::Vector<float>& scale)
{
    m_viewport = viewport;
    m_scale = scale;
}

void CWidgetManager::ReleaseCapture()
{
    m_captureCount = 0;
    if (CSystemIntegration* platform = GetSystemIntegration())
        platform->CaptureMouse(false);
}

void CWidgetManager::ChangeCapture(int delta)
{
    // A release whose press happened outside the window must not push the count below 0: the next press would
    // then never capture the mouse.
    const int count = std::max(0, m_captureCount + delta);
    if (count == m_captureCount)
        return;
    m_captureCount = count;
    CSystemIntegration* platform = GetSystemIntegration();
    if (!platform)
        return;
    if (count == 1 && delta > 0)
        platform->CaptureMouse(true);
    else if (count == 0)
        platform->CaptureMouse(false);
}

// --- event operations ---------------------------------------------------------------------------------------

bool CWidgetManager::CanDeliver() const { return m_currentWindow && !IsOff(*m_currentWindow); }

void CWidgetManager::OnChar(uint16_t character, int state, uint32_t keyData)
{
    if (CanDeliver())
        WindowPtr(m_currentWindow)->OnChar(character, state, keyData, false);
}

void CWidgetManager::OnKeyDown(int key, int state, uint32_t keyData)
{
    if (CanDeliver())
        WindowPtr(m_currentWindow)->OnKeyDown(key, state, keyData, false);
}

void CWidgetManager::OnKeyUp(int key, int state, uint32_t keyData)
{
    if (CanDeliver())
        WindowPtr(m_currentWindow)->OnKeyUp(key, state, keyData, false);
}

// Mouse events go to the current window twice: pointer routing, then the broadcast pass. The second pass is
// skipped when the first one disabled, killed or replaced the window.
template <class Deliver>
void CWidgetManager::DeliverTwice(Deliver deliver)
{
    for (int pass = 0; pass < 2; ++pass) {
        if (!CanDeliver())
            return;
        const WindowPtr window = m_currentWindow;
        deliver(*window, pass == 1);
    }
}

void CWidgetManager::OnMouseMove(const IntVector& pos, int state)
{
    DeliverTwice([&](CBaseWindow& w, bool broadcast) { w.OnMouseMove(pos, state, broadcast); });
}

void CWidgetManager::OnMouseDown(const IntVector& pos, int button, int state)
{
    DeliverTwice([&](CBaseWindow& w, bool b) { w.OnMouseDown(pos, CBaseWidget::MouseButtons(button), state, b); });
}

void CWidgetManager::OnMouseUp(const IntVector& pos, int button, int state)
{
    DeliverTwice([&](CBaseWindow& w, bool b) { w.OnMouseUp(pos, CBaseWidget::MouseButtons(button), state, b); });
}

void CWidgetManager::OnDoubleClick(const IntVector& pos, int state)
{
    DeliverTwice([&](CBaseWindow& w, bool broadcast) { w.OnDoubleClick(pos, state, broadcast); });
}

void CWidgetManager::OnMouseWheel(const IntVector& pos, int steps, int state)
{
    DeliverTwice([&](CBaseWindow& w, bool broadcast) { w.OnMouseWheel(pos, steps, state, broadcast); });
}

// --- coordinates --------------------------------------------------------------------------------------------

CWidgetManager::IntVector CWidgetManager::ClientToDesign(const IntVector& client) const
{
    if (!m_currentWindow)
        return client;
    const IntVector design(DesignPixel(ToDesign(client.X, m_viewport.X, m_scale.X)),
                           DesignPixel(ToDesign(client.Y, m_viewport.Y, m_scale.Y)));
    return m_currentWindow->AdaptPos(design);
}

misc::Vector<float> CWidgetManager::FractionOf(const IntVector& client) const
{
    if (!m_currentWindow)
        return {0.5f, 0.5f};
    const float x = ToDesign(client.X, m_viewport.X, m_scale.X), y = ToDesign(client.Y, m_viewport.Y, m_scale.Y);
    return {x - std::floor(x), y - std::floor(y)};
}

template <class Deliver>
void CWidgetManager::DeliverPointer(const IntVector& client, Deliver deliver)
{
    // A handler may run a nested loop that handles further messages: each keeps its own.
    const misc::Vector<float> outer = m_pointerFraction;
    m_pointerFraction = FractionOf(client);
    deliver(ClientToDesign(client));
    m_pointerFraction = outer;
}

void CWidgetManager::WarpCursorToDesign(const IntVector& design)
{
    CSystemIntegration* platform = GetSystemIntegration();
    if (!platform)
        return;
    IntVector p(int(float(design.X) * m_scale.X) + int(m_viewport.X),
                int(float(design.Y) * m_scale.Y) + int(m_viewport.Y));
    platform->ClientToScreen(p);
    platform->SetCursorPos(p);
}

// --- messages -----------------------------------------------------------------------------------------------

int CWidgetManager::ButtonModifiers(uint64_t wParam) const
{
    int state = 0;
    if (wParam & MouseKeyShift)
        state |= CBaseWidget::ShiftPressed;
    if (wParam & MouseKeyControl)
        state |= CBaseWidget::ControlPressed;
    state |= CBaseWidget::GetKeyboardState() & CBaseWidget::AltPressed;
    return state;
}

void CWidgetManager::HandleWindowMessage(void*, uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (m_playback && m_playback->IsPlaying())
        return;

    const uint32_t keyData = uint32_t(lParam);
    const auto record = [&](auto add) {
        if (m_record && m_record->IsRecording())
            add(*m_record);
    };
    const auto button = [&](int captureDelta, auto deliver) {
        ChangeCapture(captureDelta);
        DeliverPointer({SignedLow(lParam), SignedHigh(lParam)},
                       [&](const IntVector& pos) { deliver(pos, ButtonModifiers(wParam)); });
    };

    switch (message) {
    case MsgKeyDown:
    case MsgSysKeyDown: {
        const int key = core::ConvertVirtualKey(uint32_t(wParam));
        const int state = CBaseWidget::GetKeyboardState();
        record([&](replay::CRecord& r) { r.AddKeyDown(key, state, keyData); });
        OnKeyDown(key, state, keyData);
        break;
    }
    case MsgKeyUp:
    case MsgSysKeyUp: {
        const int key = core::ConvertVirtualKey(uint32_t(wParam));
        const int state = CBaseWidget::GetKeyboardState();
        record([&](replay::CRecord& r) { r.AddKeyUp(key, state, keyData); });
        OnKeyUp(key, state, keyData);
        break;
    }
    case MsgChar: {
        const uint16_t character = uint16_t(wParam & 0xFFFF);
        const int state = CBaseWidget::GetKeyboardState();
        record([&](replay::CRecord& r) { r.AddChar(character, state, keyData); });
        OnChar(character, state, keyData);
        break;
    }
    case MsgMouseMove:
        HandleMouseMove({SignedLow(lParam), SignedHigh(lParam)}, ButtonModifiers(wParam));
        break;
    case MsgLButtonDown:
    case MsgRButtonDown:
    case MsgMButtonDown:
    case MsgRButtonDblClk: { // a right double click is a second right press
        const int b = message == MsgLButtonDown ? 0 : (message == MsgMButtonDown ? 2 : 1);
        button(+1, [&](const IntVector& pos, int state) {
            record([&](replay::CRecord& r) { r.AddMouseDown(pos, b, state); });
            OnMouseDown(pos, b, state);
        });
        break;
    }
    case MsgLButtonUp:
    case MsgRButtonUp:
    case MsgMButtonUp: {
        const int b = message == MsgLButtonUp ? 0 : (message == MsgMButtonUp ? 2 : 1);
        button(-1, [&](const IntVector& pos, int state) {
            record([&](replay::CRecord& r) { r.AddMouseUp(pos, b, state); });
            OnMouseUp(pos, b, state);
            // The click may have changed what lies under the pointer (a thing opened, a button greyed, a picture
            // laid over it): the window hears where the pointer rests, as after a move, so that the highlight, the
            // hover and the pointer's look follow without the player moving it. A recording keeps that move: its
            // playback changes what the click changed.
            if (m_pointerSeen && CanDeliver())
                RetellPointer(pos, state, true);
        });
        break;
    }
    case MsgLButtonDblClk:
        button(+1, [&](const IntVector& pos, int state) {
            record([&](replay::CRecord& r) { r.AddDoubleClick(pos, state); });
            OnDoubleClick(pos, state);
        });
        break;
    case MsgMouseWheel:
        HandleMouseWheel(wParam, lParam);
        break;
    case MsgActivateApp:
        // The moves made while the window was in the background were not heard: what lies under the pointer now
        // lights, and the pointer takes its look, before the click that may have brought the window back.
        if (wParam != 0)
            HandlePointerBack();
        break;
    case MsgMouseLeave:
        // No move will tell the widgets under the pointer's last place that it went.
        if (m_inputWindow)
            LosePointer(*m_inputWindow);
        break;
    default: // dead characters, the middle double click and everything else
        break;
    }
}

void CWidgetManager::HandleMouseMove(const IntVector& client, int state)
{
    CSystemIntegration* platform = GetSystemIntegration();
    const auto px = float(client.X), py = float(client.Y);
    const misc::Rect<float>& v = m_viewport;
    const bool outside =
        platform && m_fullScreen && !(px >= v.X && px <= v.X + v.Width && py >= v.Y && py <= v.Y + v.Height);
    const IntVector p(int(std::clamp(px, v.X, std::max(v.X, v.X + v.Width))),
                      int(std::clamp(py, v.Y, std::max(v.Y, v.Y + v.Height))));
    if (outside) {
        // In full screen the pointer may not enter the letterbox bars.
        IntVector screen = p;
        platform->ClientToScreen(screen);
        platform->SetCursorPos(screen);
        return;
    }
    m_pointerSeen = true;
    CCursor::Instance().SetPosition(
        {DesignPixel(ToDesign(p.X, v.X, m_scale.X)), DesignPixel(ToDesign(p.Y, v.Y, m_scale.Y))});
    DeliverPointer(p, [&](const IntVector& pos) {
        if (m_record && m_record->IsRecording())
            m_record->AddMouseMove(pos, state);
        OnMouseMove(pos, state);
    });
    CCursor::Instance().Update();
}

void CWidgetManager::HandlePointerBack()
{
    CSystemIntegration* platform = GetSystemIntegration();
    if (!platform)
        return;
    IntVector p;
    platform->GetCursorPos(p);
    platform->ScreenToClient(p);
    misc::Rect<int> client;
    platform->GetClientRect(client);
    if (p.X < client.X || p.Y < client.Y || p.X >= client.X + client.Width || p.Y >= client.Y + client.Height) {
        // The pointer left while the window was in the background, whose leave it did not hear: what it lit or
        // named then goes, as on a leave.
        if (m_inputWindow)
            LosePointer(*m_inputWindow);
        return;
    }
    HandleMouseMove(p, CBaseWidget::GetKeyboardState());
}

void CWidgetManager::HandleMouseWheel(uint64_t wParam, int64_t lParam)
{
    IntVector p(SignedLow(lParam), SignedHigh(lParam));
    if (CSystemIntegration* platform = GetSystemIntegration())
        platform->ScreenToClient(p);
    const int steps = SignedHigh(int64_t(wParam)) / WheelDelta;
    const int state = ButtonModifiers(wParam & 0xFFFF);
    DeliverPointer(p, [&](const IntVector& pos) {
        if (m_record && m_record->IsRecording())
            m_record->AddMouseWheel(pos, steps, state);
        OnMouseWheel(pos, steps, state);
    });
}

} // namespace kx::gui
