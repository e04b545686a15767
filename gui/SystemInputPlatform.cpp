/*
 * Adapts the application's system integration to the input interface of the widgets. Most calls
 * pass straight through, with points converted between the two vector types, while cursor manager
 * calls go to the CCursor singleton. The integration is held by reference and must outlive this
 * object.
 */
#include "gui/SystemInputPlatform.h"

#include "gui/Cursor.h"
#include "platform/SystemIntegration.h"

namespace kx::gui {

CSystemInputPlatform::CSystemInputPlatform(core::CSystemIntegration& system, std::function<bool()> isFullScreen)
    : m_system(system), m_isFullScreen(std::move(isFullScreen))
{
}

void CSystemInputPlatform::CaptureMouse(bool capture)
{
    m_system.CaptureMouse(capture);
}

int CSystemInputPlatform::GetKeyboardModifiers() const
{
    return int(m_system.GetKeyboardModifiers());
}

void CSystemInputPlatform::ScreenToClient(misc::Vector<int>& point) const
{
    // The platform call changes its point in place, so a copy is converted and then written back
    // to the caller's point.
    core::IntPoint p{point.X, point.Y};
    m_system.ScreenToClient(p);
    point = {p.x, p.y};
}

void CSystemInputPlatform::ClientToScreen(misc::Vector<int>& point) const
{
    core::IntPoint p{point.X, point.Y};
    m_system.ClientToScreen(p);
    point = {p.x, p.y};
}

void CSystemInputPlatform::SetCursorPos(const misc::Vector<int>& screenPoint)
{
    m_system.SetCursorPos({screenPoint.X, screenPoint.Y});
}

bool CSystemInputPlatform::IsFullScreen() const
{
    // An empty function counts as not full screen; calling it would throw.
    return m_isFullScreen && m_isFullScreen();
}

void CSystemInputPlatform::RunModalLoop()
{
    m_system.RunNested();
}

void CSystemInputPlatform::EndModalLoop()
{
    m_system.BreakNested();
}

void CSystemInputPlatform::SetCursorManagerPos(const misc::Vector<int>& designPos)
{
    CCursor::Instance().SetPosition(designPos);
}

void CSystemInputPlatform::UpdateCursorManager()
{
    CCursor::Instance().Update();
}

} // namespace kx::gui
