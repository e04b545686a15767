/*
 * Manages the device texture behind a surface: loading on first use, accounting for its memory,
 * and moving pixels to and from it. GetDeviceTexture is the central path: it asks the host to fill
 * a missing texture, then moves the surface to the tail of a use-ordered list shared by all
 * surfaces. The host hands the texture over through AttachDeviceTexture, and ReleaseDevice undoes
 * that. For editing pixels the order is CreateBuffer, ReadBack if the old contents matter, then
 * Commit.
 */
#include "graphics/texture/Surface.h"

#include "core/diag/Logger.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/imagelib/PixelFormats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kx::graphics {
namespace {

ISurfaceHost* g_host = nullptr;
CSurface* g_head = nullptr; // used longest ago
CSurface* g_tail = nullptr; // used last

// Stands in when a surface has no record, so that GetPath can follow m_record without a null test.
const CSurface::SurfaceRecord kEmptyRecord{{0, 120, 0, 0, {}}, 0, 0, 0, 0};

bool Failed(platform::HResult hr, const char* what) { return CDirect3DDevice::CheckResult(hr, what, diag::LogError); }

} // namespace

void CSurface::SetHost(ISurfaceHost* host) { g_host = host; }
ISurfaceHost* CSurface::GetHost() { return g_host; }
CSurface* CSurface::LeastRecentlyUsed() { return g_head; }
CSurface* CSurface::MostRecentlyUsed() { return g_tail; }

CSurface::CSurface(uint16_t width, uint16_t height, uint8_t flags)
    : m_width(width), m_height(height), m_flags(flags), m_record(&kEmptyRecord)
{
}

CSurface::~CSurface()
{
    ReleaseDevice();
    FreeBuffer();
    Unlink(); // also a surface whose loading failed may have been stamped into the list
}

void CSurface::SetRecord(const SurfaceRecord* record) { m_record = record ? record : &kEmptyRecord; }

void CSurface::Link()
{
    m_prev = g_tail;
    m_next = nullptr;
    if (g_tail) {
        g_tail->m_next = this;
    } else {
        g_head = this;
    }
    g_tail = this;
}

void CSurface::Unlink()
{
    // The only surface in the list has no neighbours either, so the head must be compared as well.
    if (!m_prev && !m_next && g_head != this) {
        return; // not in the list
    }
    if (m_prev) {
        m_prev->m_next = m_next;
    } else {
        g_head = m_next;
    }
    if (m_next) {
        m_next->m_prev = m_prev;
    } else {
        g_tail = m_prev;
    }
    m_prev = m_next = nullptr;
}

// A surface marked FlagLoadFailed is not loaded again, but its use is still stamped. FlagUnloaded
// is cleared after the load call whether or not a texture came of it.
platform::IDeviceTexture* CSurface::GetDeviceTexture()
{
    if (!m_texture && g_host && !(m_flags & FlagLoadFailed)) {
        g_host->LoadSurfaceData(*this);
        m_flags &= ~FlagUnloaded;
    }
    const uint32_t now = g_host ? g_host->CurrentTime() : 0;
    const bool linked = m_prev || g_head == this;
    // Repeated uses at the same clock value keep their place, which saves relinking. The linked
    // test catches a surface whose stamp already equals the current time but which is not in the
    // list, for example one released and used again at once.
    if (m_lastUse != now || !linked) {
        m_lastUse = now;
        Unlink();
        Link();
    }
    return m_texture.Get();
}

void CSurface::AttachDeviceTexture(platform::IDeviceTexture* texture, uint64_t deviceSize)
{
    // The old texture goes first, while m_deviceSize still holds its size; otherwise the wrong
    // amount would be subtracted from the memory account.
    ReleaseDevice();
    m_texture = platform::DeviceRef<platform::IDeviceTexture>(texture);
    if (m_texture) {
        m_deviceSize = deviceSize;
        if (g_host) {
            g_host->AddMemoryUse(deviceSize);
        }
    }
}

// Drops the texture, its share of the memory account, the list entry and the pixel buffer
// together. Without a texture it returns at once, so a buffer made for a surface that could not
// load survives.
void CSurface::ReleaseDevice()
{
    if (!m_texture) {
        return;
    }
    m_texture.Reset();
    if (g_host) {
        g_host->SubMemoryUse(m_deviceSize);
    }
    m_deviceSize = 0;
    Unlink();
    FreeBuffer();
}

// The surface stays usable: the next GetDeviceTexture loads it again, unless loading is marked as
// failed.
void CSurface::Unload()
{
    ReleaseDevice();
    m_flags |= FlagUnloaded;
}

void CSurface::CreateBuffer()
{
    FreeBuffer();
    if (!m_texture) {
        GetDeviceTexture(); // the file goes into the device first, so ReadBack can fetch it
    }
    // Starts out zeroed. It stays null if the allocation fails, which ReadBack and Commit check
    // for.
    m_pixels = static_cast<uint32_t*>(std::calloc(size_t(m_width) * m_height, 4));
}

void CSurface::FreeBuffer()
{
    std::free(m_pixels);
    m_pixels = nullptr;
}

void CSurface::ReadBack()
{
    platform::IDeviceTexture* texture = GetDeviceTexture();
    if (!texture || !m_pixels) {
        return;
    }
    platform::LockedRect locked;
    if (Failed(texture->LockRect(0, &locked, nullptr, 0), "LockRect")) {
        return;
    }
    platform::SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    // The device texture may differ in size from the surface, so only the shared area is copied;
    // the rest of the buffer keeps its contents.
    const uint32_t rows = std::min<uint32_t>(m_height, desc.height);
    const uint32_t columns = std::min<uint32_t>(m_width, desc.width);
    const auto* src = static_cast<const uint8_t*>(locked.bits);
    for (uint32_t y = 0; y < rows; ++y) {
        // The buffer is tightly packed at 4 bytes per pixel, while device rows lie pitch bytes
        // apart.
        std::memcpy(m_pixels + size_t(y) * m_width, src + size_t(y) * locked.pitch, columns * 4u);
    }
    Failed(texture->UnlockRect(0), "UnlockRect");
}

void CSurface::Commit()
{
    if (GetDeviceTexture() && m_pixels) {
        UploadPixels(m_pixels);
    }
}

bool CSurface::UploadPixels(const uint32_t* pixels)
{
    return UploadData(pixels, uint32_t(m_width) * m_height * 4u, m_width, m_height, 1);
}

// Takes only data of exactly the surface's size. Returns false, with the texture untouched, if
// there is no texture or data, the sizes differ, the data is too short or the lock fails.
bool CSurface::UploadData(const void* data, uint32_t byteCount, uint32_t width, uint32_t height, uint8_t)
{
    // A texture already present is used directly, so an upload alone does not stamp the surface as
    // used.
    platform::IDeviceTexture* texture = m_texture ? m_texture.Get() : GetDeviceTexture();
    if (!texture || width != m_width || height != m_height || !data) {
        return false;
    }
    // The surface's own format decides the layout; the caller's format argument is informational.
    const uint32_t bpp = BitsPerPixel(m_pixelFormat);
    const bool dxt = IsBlockCompressedDXT(m_pixelFormat);
    // A compressed row is a row of 4x4 blocks, so it holds four pixel rows: bpp * width * 4 / 8.
    // At 8 bits per pixel, 64x64 gives 16 rows of 512 / 2 = 256 bytes.
    const uint32_t rowBytes = dxt ? bpp * width / 2 : bpp * width / 8;
    const uint32_t rowCount = dxt ? height / 4 : height;
    if (uint64_t(rowBytes) * rowCount > byteCount) {
        // Copying would read past the caller's data.
        KX_LOG("graphics", diag::LogError, "surface upload of %ux%u needs %llu bytes, %u given", width, height,
               static_cast<unsigned long long>(uint64_t(rowBytes) * rowCount), byteCount);
        return false;
    }
    platform::LockedRect locked;
    if (Failed(texture->LockRect(0, &locked, nullptr, platform::Lock::Discard | platform::Lock::NoSysLock),
               "LockRect")) {
        return false;
    }
    const auto* src = static_cast<const uint8_t*>(data);
    auto* dst = static_cast<uint8_t*>(locked.bits);
    if (locked.pitch > 0 && uint32_t(locked.pitch) == rowBytes) {
        std::memcpy(dst, src, size_t(rowCount) * rowBytes);
    } else {
        // Device rows may be padded, so each is placed by the pitch and copied no further than the
        // shorter of the two row lengths.
        const uint32_t copy = std::min<uint32_t>(rowBytes, locked.pitch > 0 ? uint32_t(locked.pitch) : 0);
        for (uint32_t r = 0; r < rowCount; ++r) {
            std::memcpy(dst + size_t(r) * locked.pitch, src + size_t(r) * rowBytes, copy);
        }
    }
    Failed(texture->UnlockRect(0), "UnlockRect");
    return true;
}

} // namespace kx::graphics
