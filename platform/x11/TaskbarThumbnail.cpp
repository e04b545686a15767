/*
 * Attach stores the window pointer and a copy of the icon name; the other two operations are
 * empty.
 */
#include "platform/x11/TaskbarThumbnail.h"

namespace kx::platform {

void CTaskbarThumbnail::Attach(void* window, const std::u16string& iconName)
{
    m_window = window;
    m_iconName = iconName;
}

void CTaskbarThumbnail::SetFullScreenMode(bool) {}

void CTaskbarThumbnail::SendIconicThumbnail(uint16_t, uint16_t) {}

} // namespace kx::platform
