#pragma once
// One rectangle of pixels that becomes one device texture, with an optional copy of its pixels in main memory.

#include "core/lifetime/LiveObject.h"
#include "graphics/texture/TextureImage.h"
#include "platform/DeviceRef.h"
#include "platform/DeviceResources.h"

#include <cstdint>

namespace kx::graphics {

class CSurface;

// What a surface needs of its owner (the texture manager): filling a missing device texture, the memory
// account of device textures, and the clock that stamps each use.
class ISurfaceHost {
public:
    virtual void LoadSurfaceData(CSurface& surface) = 0;
    virtual void AddMemoryUse(uint64_t bytes) = 0;
    virtual void SubMemoryUse(uint64_t bytes) = 0;
    virtual uint32_t CurrentTime() = 0;

protected:
    ~ISurfaceHost() = default;
};

class CSurface : public misc::CLiveObject {
public:
    using SurfaceRecord = core::teximage::SurfaceRecord;

    enum Flags : uint8_t {
        FlagOnDemand = 0x02,
        FlagUnloaded = 0x04,
        FlagRenderTarget = 0x08,
        FlagNearest = 0x10,
        // Its device texture could not be made: it is not tried again on every use.
        FlagLoadFailed = 0x20,
        // Its file did not decode at the last load, which left it empty (a later load tries again).
        FlagUndecodable = 0x40,
    };

    static void SetHost(ISurfaceHost* host);
    static ISurfaceHost* GetHost();
    // Ends of the process-wide list ordered by last use (head = used longest ago).
    static CSurface* LeastRecentlyUsed();
    static CSurface* MostRecentlyUsed();

    CSurface(uint16_t width, uint16_t height, uint8_t flags);
    ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    bool IsValid() const { return bool(m_texture); }

    // Loads the surface when it has no device texture and stamps its use; may still be null.
    platform::IDeviceTexture* GetDeviceTexture();
    // The texture manager hands a freshly created device texture over (the surface takes the reference).
    void AttachDeviceTexture(platform::IDeviceTexture* texture, uint64_t deviceSize);
    platform::IDeviceTexture* PeekDeviceTexture() const { return m_texture.Get(); }

    void ReleaseDevice();
    void Unload();
    void CreateBuffer();
    void FreeBuffer();
    void ReadBack();
    void Commit();
    bool UploadPixels(const uint32_t* pixels);
    bool UploadData(const void* data, uint32_t byteCount, uint32_t width, uint32_t height, uint8_t pixelFormat);

    uint32_t* GetPixels() { return m_pixels; }
    const uint32_t* GetPixels() const { return m_pixels; }
    uint8_t GetFlags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }
    uint8_t GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(uint8_t format) { m_pixelFormat = format; }
    uint32_t GetLastUse() const { return m_lastUse; }
    const SurfaceRecord* GetRecord() const { return m_record; }
    void SetRecord(const SurfaceRecord* record);
    std::string_view GetPath() const { return m_record->path.View(); }

    int16_t GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    void DropRef() { --m_refCount; }

    CSurface* NextByUse() const { return m_next; }

private:
    void Link();
    void Unlink();

    platform::DeviceRef<platform::IDeviceTexture> m_texture;
    uint32_t* m_pixels = nullptr;
    uint16_t m_width;
    uint16_t m_height;
    int16_t m_refCount = 0;
    uint8_t m_flags;
    uint8_t m_pixelFormat = 1;
    uint64_t m_deviceSize = 0;
    uint32_t m_lastUse = 0;
    const SurfaceRecord* m_record;
    CSurface* m_next = nullptr;
    CSurface* m_prev = nullptr;
};

} // namespace kx::graphics
