#pragma once
// Where the pointer is over the main window, kept true where SDL's own pointer state lags: a warp made by another
// program, a window that moves or changes size under a pointer that stays, and a place the game gave the pointer.

#include "core/misc/Vector.h"

#include <array>
#include <cstdint>
#include <functional>

#include <SDL.h>

namespace kx::platform {

class CSdlPointerTracker {
public:
    // dispatch: how a motion this tracker makes up reaches the window, as SDL's own events do.
    explicit CSdlPointerTracker(std::function<void(const SDL_Event&)> dispatch) : m_dispatch(std::move(dispatch)) {}

    void SetWindow(SDL_Window* window) { m_window = window; }

    // Before an event is handled: false for a motion that is no longer news (see PlaceInWindow); a press at SDL's
    // stale place is moved to the pointer's.
    bool Track(SDL_Event& event);
    // After an event is handled: whether the pointer must be read again once the queue is empty.
    void NoteRecheck(const SDL_Event& event);
    void RequestRecheck() { m_recheck = true; }
    bool IsRecheckDue() const { return m_recheck; }
    // Reads the pointer; where it lies in the window now differs from what the window last heard, tells it as a move.
    void Recheck();

    // The pointer in the window's client coordinates; false when unknown (before the first event).
    bool Get(misc::Vector<int>& client) const;
    // The pointer as the X server has it now, in client coordinates.
    bool Read(misc::Vector<int>& client) const;
    void WarpGlobal(misc::Vector<int> screen);
    void PlaceInWindow(misc::Vector<int> client);

    // SDL puts the pointer back on its last place in the window whenever the window enters or leaves full screen,
    // also when that comes of a minimise or a restore it reads from the queue: a full-screen window that gives way
    // would carry the player's pointer across another program's desktop by its windowed corner. From HoldStill until
    // a moment after EndHoldSoon, the event queue is read through Poll, and the window's own steps run through
    // KeepStill: a move of that kind is undone at once.
    void HoldStill() { m_holdStill = true, m_holdUntil = 0; }
    void EndHoldSoon() { m_holdUntil = SDL_GetTicks() + HoldMs; }
    void EndHold() { m_holdStill = false; }
    bool Poll(SDL_Event& event);
    void KeepStill(const std::function<void()>& step);

private:
    void Refresh();
    bool Query(bool onScreen, misc::Vector<int>& at) const;
    static misc::Vector<int> OnScreen(misc::Vector<int> point);

    std::function<void(const SDL_Event&)> m_dispatch;
    SDL_Window* m_window = nullptr;
    // Where the pointer is in the window's client coordinates, as the window's own events last placed it (the
    // position the widgets hear of) or this tracker last read it. Unknown before the first event.
    bool m_known = false;
    bool m_recheck = false;
    misc::Vector<int> m_pointer;
    // The place of SDL's own last motion event (its pointer state), and whether the motion being handled is this
    // tracker's correction of it.
    misc::Vector<int> m_sdlPointer;
    bool m_correcting = false;
    // The pointer placed in the window, whose motion is awaited until m_placingUntil (SDL's ticks), and the places
    // SDL may send a stale motion to meanwhile.
    static constexpr uint32_t PlacingMs = 250;
    bool m_placing = false;
    uint32_t m_placingUntil = 0;
    std::array<misc::Vector<int>, 2> m_staleAt;
    // The place a screen mode switch gave the pointer in the window, held until the player moves it: the window
    // manager may move or size the window after the switch, and the pointer is put back on that place each time.
    // Also where the placement left the pointer on the screen, which a move of the player's changes at once.
    bool m_placementHeld = false;
    misc::Vector<int> m_placedAt, m_placedOnScreen;
    // Long enough for the window manager's and SDL's last steps of a restore, on a loaded machine too.
    static constexpr uint32_t HoldMs = 1000;
    bool m_holdStill = false;
    uint32_t m_holdUntil = 0;
};

} // namespace kx::platform
