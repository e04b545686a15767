#pragma once
// The link between the platform's input messages and the widget tree: holds the main window and the one that
// will replace it, switches between frames, draws and updates the current window, converts client pixels to
// design coordinates, keeps the mouse captured while a button is held, and turns key, character and mouse
// messages into window events. Input playback feeds recorded events through the same event operations. When the
// window that takes the pointer changes (a window opens over another, closes, or replaces it), the one that lost it
// keeps no highlight and the one that has it hears where the pointer is, as after a move; so does the window after a
// click (which may change what lies under the pointer) and when it comes back to the front.

#include "core/misc/Rect.h"
#include "core/misc/Vector.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <optional>

namespace kx::graphics {
class CRenderer;
}
namespace kx::replay {
class CRecord;
class CPlayback;
} // namespace kx::replay

namespace kx::gui {

class CBaseWindow;

class CWidgetManager {
public:
    using WindowPtr = boost::intrusive_ptr<CBaseWindow>;
    using IntVector = misc::Vector<int>;

    static CWidgetManager& Instance();

    CWidgetManager();
    ~CWidgetManager();
    CWidgetManager(const CWidgetManager&) = delete;
    CWidgetManager& operator=(const CWidgetManager&) = delete;

    // Live input is recorded into and suppressed by these (the process-wide ones unless set).
    void SetReplay(replay::CRecord* record, replay::CPlayback* playback);

    void SetMainWindow(const WindowPtr& window);
    const WindowPtr& GetMainWindow() const { return m_currentWindow; }
    const WindowPtr& GetPendingWindow() const { return m_pendingWindow; }
    void SwitchWindow();
    void Draw(graphics::CRenderer* renderer);
    void Shutdown();

    // The client-pixel area showing the design picture and the pixels per design unit (set by the renderer).
    void SetViewport(const misc::Rect<float>& viewport, const misc::Vector<float>& scale);
    // In full screen the pointer is kept out of the letterbox bars.
    void SetFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
    const misc::Vector<float>& GetScale() const { return m_scale; }

    void ReleaseCapture();
    int GetCaptureCount() const { return m_captureCount; }

    // One platform message, numbered and packed as platform/WindowMessage.h lays down.
    void HandleWindowMessage(void* window, uint32_t message, uint64_t wParam, int64_t lParam);

    // Event operations: one event to the current window, positions in design coordinates.
    void OnChar(uint16_t character, int keyboardState, uint32_t keyData);
    void OnKeyDown(int key, int keyboardState, uint32_t keyData);
    void OnKeyUp(int key, int keyboardState, uint32_t keyData);
    void OnMouseMove(const IntVector& pos, int keyboardState);
    void OnMouseDown(const IntVector& pos, int button, int keyboardState);
    void OnMouseUp(const IntVector& pos, int button, int keyboardState);
    void OnDoubleClick(const IntVector& pos, int keyboardState);
    void OnMouseWheel(const IntVector& pos, int steps, int keyboardState);

    // Client pixels to the current window's coordinates (unchanged without a current window): the design pixel that
    // holds the centre of the client pixel.
    IntVector ClientToDesign(const IntVector& client) const;
    // Where in its design pixel the centre of the client pixel under the pointer lies, for the pointer message being
    // handled (0 to 1 each way): what a hit test that must agree with the drawn pixels adds to the design position.
    // The middle for events given in design units (recorded input, scripts' own events) and between messages.
    const misc::Vector<float>& GetPointerFraction() const { return m_pointerFraction; }
    // Moves the system pointer onto a design position (replayed mouse moves).
    void WarpCursorToDesign(const IntVector& design);

private:
    bool CanDeliver() const;
    template <class Deliver>
    void DeliverTwice(Deliver deliver);
    void ChangeCapture(int delta);
    int ButtonModifiers(uint64_t wParam) const;
    // A move to a client pixel.
    void HandleMouseMove(const IntVector& client, int state);
    // The window coming back to the front hears where the pointer is, as after a move (when it is over the window).
    void HandlePointerBack();
    void FollowInputWindow();
    // The pointer's look starts again from the plain pointer, and the current window hears that the pointer rests at
    // a position (when given) as after a move (recorded as one with record): what lies there gives it its look.
    void RetellPointer(const std::optional<IntVector>& at, int state, bool record);
    misc::Vector<float> FractionOf(const IntVector& client) const;
    // Runs deliver(design position) with the pointer fraction of the client pixel.
    template <class Deliver>
    void DeliverPointer(const IntVector& client, Deliver deliver);
    void HandleMouseWheel(uint64_t wParam, int64_t lParam);

    WindowPtr m_pendingWindow;
    WindowPtr m_currentWindow;
    misc::Rect<float> m_viewport;
    bool m_fullScreen = false;
    misc::Vector<float> m_scale{1.0f, 1.0f};
    misc::Vector<float> m_pointerFraction{0.5f, 0.5f};
    // The window that takes the pointer (the current window's innermost child window) as of the last frame, whether
    // it took input then, and whether the pointer has been over the game's window at all.
    WindowPtr m_inputWindow;
    bool m_inputOpen = false;
    bool m_pointerSeen = false;
    int m_captureCount = 0;
    replay::CRecord* m_record;
    replay::CPlayback* m_playback;
};

} // namespace kx::gui
