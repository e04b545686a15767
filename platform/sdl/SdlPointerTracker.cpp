#include "platform/sdl/SdlPointerTracker.h"

#include "platform/x11/X11Pointer.h"

#include <SDL_syswm.h>

#include <algorithm>

namespace kx::platform {

bool CSdlPointerTracker::Track(SDL_Event& event)
{
    if (!m_window)
        return true;
    const uint32_t id = SDL_GetWindowID(m_window);
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == id && event.motion.which != SDL_TOUCH_MOUSEID) {
            // SDL puts the pointer back at its old place in the window when the window changes mode, before this
            // layer places it: a motion to that place, until the placed one arrives (or a moment has passed), is
            // that stale one. A motion anywhere else is the player's, news however soon it follows the placement
            // (SDL tells no motion of a placement on the place it already knew). What this layer read of the
            // pointer itself is news.
            const misc::Vector<int> at{event.motion.x, event.motion.y};
            const bool placed = at == m_placedAt;
            if (m_placing) {
                const bool stale = at == m_staleAt[0] || at == m_staleAt[1];
                if (stale && !placed && !m_correcting && !SDL_TICKS_PASSED(SDL_GetTicks(), m_placingUntil))
                    return false;
                m_placing = false;
            }
            if (!placed && !m_correcting)
                m_placementHeld = false;
            m_pointer = {event.motion.x, event.motion.y};
            m_known = true;
            if (!m_correcting)
                m_sdlPointer = m_pointer;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != id || event.button.which == SDL_TOUCH_MOUSEID)
            break;
        m_placementHeld = false;
        // SDL gives a press the place of the last motion it read, which a window moving under the pointer leaves
        // behind: a press there, once this layer has read the pointer elsewhere, is where the pointer is.
        if (m_known && event.button.x == m_sdlPointer.X && event.button.y == m_sdlPointer.Y) {
            event.button.x = m_pointer.X;
            event.button.y = m_pointer.Y;
        } else {
            m_pointer = m_sdlPointer = {event.button.x, event.button.y};
            m_known = true;
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == id && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            Refresh();
        break;
    default:
        break;
    }
    return true;
}

// Back from another program: the pointer went wherever the player took it meanwhile, and a window behind others or
// minimised heard of none of it. What the window now hears of its coming back reads where the pointer is.
void CSdlPointerTracker::Refresh()
{
    misc::Vector<int> now;
    if (Read(now)) {
        m_pointer = now;
        m_known = true;
    }
}

bool CSdlPointerTracker::Read(misc::Vector<int>& client) const { return Query(false, client); }

// SDL's idea of the pointer waits for events it has not read: the X server is asked, for the pointer relative to the
// screen's corner or the window's.
bool CSdlPointerTracker::Query(bool onScreen, misc::Vector<int>& at) const
{
    if (!m_window)
        return false;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(m_window, &wm) && wm.subsystem == SDL_SYSWM_X11)
        return QueryX11Pointer(wm.info.x11.display,
                               onScreen ? DefaultRootWindow(wm.info.x11.display) : wm.info.x11.window, at.X, at.Y);
    SDL_GetGlobalMouseState(&at.X, &at.Y);
    if (!onScreen) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(m_window, &x, &y);
        at.X -= x;
        at.Y -= y;
    }
    return true;
}

// A window that moves or changes size under a pointer that stays (a switch into or out of full screen, the window
// manager placing it) hears of no motion, and SDL's own events of the change carry its last position, from before
// it: once the events of the change are handled, the pointer is read again, and where it now lies in the window is
// told as a move, as the window system does. So it is when the pointer is said to enter or leave: a window
// manager's frame that comes or goes under it sends these while it stays over the window.
void CSdlPointerTracker::NoteRecheck(const SDL_Event& event)
{
    if (!m_window || event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(m_window))
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The window manager finishing a switch after the game placed the pointer (a loaded machine's manager comes
        // late): the pointer goes back on its place in the window, not where the old window had it. Unless it left
        // the place the placement gave it on the screen: the player moved it meanwhile (a move this window may not
        // have read yet), which ends the hold.
        if (m_placementHeld) {
            misc::Vector<int> now;
            if (!Query(true, now) || now == m_placedOnScreen) {
                PlaceInWindow(m_placedAt);
                break;
            }
            m_placementHeld = false;
        }
        m_recheck = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // A window that gave way holds no place for the pointer: the window manager moves it as it minimises or
        // leaves full screen, and putting the pointer back on its place in the window would carry the player's
        // pointer across the desktop of another program.
        m_placementHeld = false;
        m_placing = false;
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        m_recheck = true;
        break;
    default:
        break;
    }
}

void CSdlPointerTracker::Recheck()
{
    m_recheck = false;
    misc::Vector<int> now;
    if (!m_window || !Read(now)) {
        m_known = false;
        return;
    }
    if (m_known && now.X == m_pointer.X && now.Y == m_pointer.Y)
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    if (now.X < 0 || now.Y < 0 || now.X >= width || now.Y >= height) {
        // Off the window: nothing to tell its widgets, but the pointer is not where the window last saw it.
        m_pointer = now;
        m_known = true;
        return;
    }
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(m_window);
    motion.motion.x = now.X;
    motion.motion.y = now.Y;
    motion.motion.state = SDL_GetMouseState(nullptr, nullptr);
    m_correcting = true;
    m_dispatch(motion);
    m_correcting = false;
}

bool CSdlPointerTracker::Get(misc::Vector<int>& client) const
{
    if (m_known)
        client = m_pointer;
    return m_known;
}

void CSdlPointerTracker::WarpGlobal(misc::Vector<int> screen)
{
    SDL_WarpMouseGlobal(screen.X, screen.Y);
    // The warp's motion event comes later: until then the pointer is where the warp put it.
    misc::Vector<int> client;
    m_known = Read(client);
    if (m_known)
        m_pointer = client;
}

void CSdlPointerTracker::PlaceInWindow(misc::Vector<int> client)
{
    if (!m_window)
        return;
    // SDL's stale motion goes to its idea of the pointer: its state, or, when it has read motions this layer has
    // not handled yet, the last one handled.
    SDL_GetMouseState(&m_staleAt[0].X, &m_staleAt[0].Y);
    m_staleAt[1] = m_sdlPointer;
    // Relative to the window, which the X server places where it is now; SDL's idea of its place may lag.
    SDL_WarpMouseInWindow(m_window, client.X, client.Y);
    Query(true, m_placedOnScreen);
    m_pointer = m_placedAt = client;
    m_known = true;
    m_placementHeld = true;
    m_placing = true;
    m_placingUntil = SDL_GetTicks() + PlacingMs;
}

bool CSdlPointerTracker::Poll(SDL_Event& event)
{
    if (m_holdStill && m_holdUntil != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), m_holdUntil))
        m_holdStill = false;
    if (!m_holdStill)
        return SDL_PollEvent(&event) != 0;
    bool got = false;
    KeepStill([&] { got = SDL_PollEvent(&event) != 0; });
    return got;
}

void CSdlPointerTracker::KeepStill(const std::function<void()>& step)
{
    // SDL's own move lands the pointer on SDL's idea of its place in the window as it was before the step, in the
    // window where the step left it (a full-screen window that gives way is back at its windowed place), as far as
    // the X server lets it: a place beyond the screen's edge leaves the pointer on the edge. A player's move that
    // came meanwhile lands elsewhere and stays, also when the step read it (SDL's idea follows it then).
    misc::Vector<int> before, after, sdl;
    SDL_GetGlobalMouseState(&before.X, &before.Y);
    SDL_GetMouseState(&sdl.X, &sdl.Y);
    step();
    SDL_GetGlobalMouseState(&after.X, &after.Y);
    misc::Vector<int> in;
    if (after == before || !Read(in))
        return;
    if (after == OnScreen({after.X - in.X + sdl.X, after.Y - in.Y + sdl.Y}))
        SDL_WarpMouseGlobal(before.X, before.Y);
}

// The nearest point to a screen point where the X server can put the pointer: within the displays' bounds.
misc::Vector<int> CSdlPointerTracker::OnScreen(misc::Vector<int> point)
{
    SDL_Rect screen{};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(i, &display) == 0)
            SDL_UnionRect(&screen, &display, &screen);
    }
    if (SDL_RectEmpty(&screen))
        return point;
    return {std::clamp(point.X, screen.x, screen.x + screen.w - 1),
            std::clamp(point.Y, screen.y, screen.y + screen.h - 1)};
}

} // namespace kx::platform
