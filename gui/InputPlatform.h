#pragma once
// What the widget toolkit asks of the platform around it: mouse capture, modifier keys, pointer position and
// conversions, the nested message loop of modal windows, and the cursor manager's view of the pointer.
// The application installs one implementation (over its platform layer); tests install their own.

#include "core/misc/Vector.h"

namespace kx::gui {

class IInputPlatform {
public:
    virtual ~IInputPlatform() = default;

    virtual void CaptureMouse(bool capture) = 0;
    // Modifier keys held right now: Shift 1, Ctrl 2, Alt 4.
    virtual int GetKeyboardModifiers() const = 0;
    virtual void ScreenToClient(misc::Vector<int>& point) const = 0;
    virtual void ClientToScreen(misc::Vector<int>& point) const = 0;
    // In screen coordinates.
    virtual void SetCursorPos(const misc::Vector<int>& screenPoint) = 0;
    // Whether the renderer shows the game in full screen (the pointer is then kept out of the letterbox bars).
    virtual bool IsFullScreen() const = 0;
    // The platform's nested message pump (messages, then an update and a render whenever the queue is empty)
    // until EndModalLoop or the application stops.
    virtual void RunModalLoop() = 0;
    virtual void EndModalLoop() = 0;
    // The cursor manager: the pointer's design position, then a refresh of the cursor it shows.
    virtual void SetCursorManagerPos(const misc::Vector<int>& designPos) {}
    virtual void UpdateCursorManager() {}
};

// The installed platform, or null (then no capture, no modifiers, no modal loop).
void SetInputPlatform(IInputPlatform* platform);
IInputPlatform* GetInputPlatform();

} // namespace kx::gui
