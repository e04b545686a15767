#pragma once
// A device texture in a GL texture object. Locks go through a copy in main memory that is
// uploaded on unlock; a render-target texture also gets a framebuffer object on first use.

#include "platform/DeviceRef.h"
#include "platform/DeviceResources.h"
#include "platform/gl/GLFunctions.h"

#include <vector>

namespace kx::platform::gl {

class CGLTexture;

// A level of a texture, or the window's back buffer (texture null).
class CGLSurface final : public CDeviceObject<IDeviceSurface> {
public:
    CGLSurface(CGLTexture* texture, uint32_t level, const SurfaceDesc& desc);
    // The back buffer of a window; its size follows the drawable.
    explicit CGLSurface(void* window);
    ~CGLSurface() override;

    HResult GetDesc(SurfaceDesc* desc) override;
    HResult LockRect(LockedRect* locked, const DeviceRect* rect, uint32_t flags) override;
    HResult UnlockRect() override;

    bool IsBackBuffer() const { return m_window != nullptr; }
    // The framebuffer that draws into this surface (0 for the back buffer); created on first use.
    GLuint Framebuffer();
    CGLTexture* Texture() const { return m_texture; }
    void Detach() { m_texture = nullptr; }

private:
    CGLTexture* m_texture = nullptr; // not counted: the texture owns its levels
    uint32_t m_level = 0;
    SurfaceDesc m_desc;
    void* m_window = nullptr;
    GLuint m_framebuffer = 0;
    std::vector<uint8_t> m_staging;
    int32_t m_pitch = 0;
    uint32_t m_lockFlags = 0;
    bool m_locked = false;
};

class CGLTexture final : public CDeviceObject<IDeviceTexture> {
public:
    // Creates the GL object; Valid() tells whether the format could be made.
    CGLTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool);
    ~CGLTexture() override;
    bool Valid() const { return m_name != 0; }

    uint32_t GetLevelCount() override { return uint32_t(m_levels.size()); }
    HResult GetLevelDesc(uint32_t level, SurfaceDesc* desc) override;
    HResult GetSurfaceLevel(uint32_t level, IDeviceSurface** surface) override;
    HResult LockRect(uint32_t level, LockedRect* locked, const DeviceRect* rect, uint32_t flags) override;
    HResult UnlockRect(uint32_t level) override;

    GLuint Name() const { return m_name; }
    // Row bytes and rows of a level as it sits in main memory.
    static void LevelLayout(uint32_t format, uint32_t width, uint32_t height, int32_t* pitch, uint32_t* rows);
    void Download(uint32_t level, uint8_t* bytes);
    void Upload(uint32_t level, const uint8_t* bytes);

private:
    GLuint m_name = 0;
    uint32_t m_format = 0;
    // A level outlives its texture while someone holds it; it is detached when the texture goes.
    std::vector<DeviceRef<CGLSurface>> m_levels;
};

} // namespace kx::platform::gl
