#pragma once
// The taskbar's thumbnail provider. Linux desktops have no iconic-thumbnail service, so the provider is
// never usable and every operation does nothing; it exists so the window code keeps one shape everywhere.

#include <cstdint>
#include <string>

namespace kx::platform {

class CTaskbarThumbnail {
public:
    void Attach(void* window, const std::u16string& iconName);
    void SetFullScreenMode(bool fullScreen);
    void SendIconicThumbnail(uint16_t maxWidth, uint16_t maxHeight);
    bool IsUsable() const { return false; }

private:
    void* m_window = nullptr;
    std::u16string m_iconName;
};

} // namespace kx::platform
