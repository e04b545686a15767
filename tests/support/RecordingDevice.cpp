/*
 * Imitates a graphics device in memory: most device calls are noted as text lines, state goes into
 * plain containers, and draws are copied instead of rasterised. Textures own a chain of surfaces
 * whose bytes a lock exposes directly, and the device hands such objects out under reference
 * counts. Result fields set by a test make a chosen call fail. Calls are generally noted before
 * their arguments are checked, so a rejected call still appears in the list, while the stored
 * state changes only on success.
 */
#include "tests/support/RecordingDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kx::test {

using namespace platform;

namespace {

std::string Hex(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Bytes from one stored row to the next. A 4x4 block holds 16 pixels, so it takes bpp * 16 / 8 =
// bpp * 2 bytes: at 4 bits per pixel a width of 10 rounds up to 3 blocks of 8 bytes, a pitch of
// 24.
int32_t PitchOf(uint32_t width, uint32_t format)
{
    const uint32_t bpp = FormatBitsPerPixel(format);
    if (format == Format::Dxt1 || format == Format::Dxt3 || format == Format::Dxt5)
        return int32_t(std::max(1u, (width + 3) / 4) * bpp * 2); // one row of 4x4 blocks
    return int32_t(width * bpp / 8);
}

// Must round the same way as PitchOf, since the two multiplied give the buffer size: a
// block-compressed height of 10 is stored as 3 rows.
uint32_t RowsOf(uint32_t height, uint32_t format)
{
    if (format == Format::Dxt1 || format == Format::Dxt3 || format == Format::Dxt5)
        return std::max(1u, (height + 3) / 4);
    return height;
}

} // namespace

// --- surface ---------------------------------------------------------------------------------

CRecordingSurface::CRecordingSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t usage, uint32_t pool,
                                     CRecordingTexture* owner)
    : m_owner(owner)
{
    desc = {format, usage, pool, width, height};
    pitch = PitchOf(width, format);
    // Contents start as zeros, so a test reads defined values even from a surface nobody has
    // written.
    bytes.assign(size_t(pitch) * RowsOf(height, format), 0);
}

HResult CRecordingSurface::GetDesc(SurfaceDesc* out)
{
    *out = desc;
    return result::Ok;
}

// A forced failure takes precedence over the refusal of a second lock. Neither changes the locked
// flag or fills in out.
HResult CRecordingSurface::LockRect(LockedRect* out, const DeviceRect* rect, uint32_t flags)
{
    // Counted before the checks, so attempts that fail are included.
    ++lockCount;
    lastLockFlags = flags;
    if (Failed(lockResult) || locked)
        return Failed(lockResult) ? lockResult : result::InvalidCall;
    size_t offset = 0;
    // Only the rectangle's top left corner matters. With a pitch of 256 at 32 bits per pixel, left
    // 3 and top 2 give 2 * 256 + 3 * 4 = 524.
    if (rect)
        offset = size_t(rect->top) * pitch + size_t(rect->left) * FormatBitsPerPixel(desc.format) / 8;
    locked = true;
    out->pitch = pitch;
    // The caller gets the surface's own storage: writes take effect at once and UnlockRect has
    // nothing to copy back.
    out->bits = bytes.data() + offset;
    return result::Ok;
}

HResult CRecordingSurface::UnlockRect()
{
    if (!locked)
        return result::InvalidCall;
    locked = false;
    return result::Ok;
}

// Reads four bytes as they are stored, without checking format or range: the surface must have 32
// bits per pixel and x and y must lie inside it.
uint32_t CRecordingSurface::Pixel(uint32_t x, uint32_t y) const
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + size_t(y) * pitch + size_t(x) * 4, 4);
    return value;
}

// Surfaces that don't have 32 bits per pixel keep their contents, as the colour is copied without
// conversion.
void CRecordingSurface::Fill(uint32_t color)
{
    if (FormatBitsPerPixel(desc.format) != 32)
        return;
    for (uint32_t y = 0; y < desc.height; ++y)
        for (uint32_t x = 0; x < desc.width; ++x)
            std::memcpy(bytes.data() + size_t(y) * pitch + size_t(x) * 4, &color, 4);
}

// --- texture ---------------------------------------------------------------------------------

CRecordingTexture::CRecordingTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                     uint32_t pool)
{
    ++s_alive;
    // Zero levels means a single one here, not a full chain down to 1x1.
    if (levels == 0)
        levels = 1;
    // Each level halves both sides, but never below 1: a 16x2 texture with three levels gets 16x2,
    // 8x1 and 4x1. Without the lower bound the last would have no rows.
    for (uint32_t i = 0; i < levels; ++i)
        m_levels.push_back(
            new CRecordingSurface(std::max(1u, width >> i), std::max(1u, height >> i), format, usage, pool, this));
}

CRecordingTexture::~CRecordingTexture()
{
    --s_alive;
    // A caller may still hold a level from GetSurfaceLevel, which then outlives the texture. It is
    // therefore detached from its owner before the texture gives up its own reference.
    for (CRecordingSurface* level : m_levels) {
        level->Detach();
        level->Release();
    }
}

HResult CRecordingTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    return m_levels[level]->GetDesc(desc);
}

HResult CRecordingTexture::GetSurfaceLevel(uint32_t level, IDeviceSurface** surface)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    // The extra reference belongs to the caller, who has to release the surface.
    m_levels[level]->AddRef();
    *surface = m_levels[level];
    return result::Ok;
}

HResult CRecordingTexture::LockRect(uint32_t level, LockedRect* locked, const DeviceRect* rect, uint32_t flags)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    // The texture's own lockResult fails a lock on whichever level is asked for. The surface is
    // never reached in that case, so the attempt is counted here by hand, and the level's
    // lastLockFlags keeps its earlier value.
    if (Failed(lockResult)) {
        ++m_levels[level]->lockCount;
        return lockResult;
    }
    return m_levels[level]->LockRect(locked, rect, flags);
}

HResult CRecordingTexture::UnlockRect(uint32_t level)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    return m_levels[level]->UnlockRect();
}

// Bytes and Pitch describe the top level only; smaller levels are reached through GetSurfaceLevel.
const std::vector<uint8_t>& CRecordingTexture::Bytes() const { return m_levels.front()->bytes; }
int32_t CRecordingTexture::Pitch() const { return m_levels.front()->pitch; }

// --- query -----------------------------------------------------------------------------------

HResult CRecordingQuery::Issue(uint32_t)
{
    ++issued;
    return result::Ok;
}

// Simulates a GPU that needs time: with two polls pending, the calls return False, False, then Ok
// from there on. Issue does not restart the countdown, and the data buffer is never written.
HResult CRecordingQuery::GetData(void*, uint32_t, uint32_t)
{
    ++polls;
    if (m_pending > 0) {
        --m_pending;
        return result::False;
    }
    return result::Ok;
}

// --- device ----------------------------------------------------------------------------------

CRecordingDevice::CRecordingDevice(const PresentParameters& parameters) : m_parameters(parameters)
{
    caps.pixelShaderVersion = PixelShaderVersion(2, 0);
    caps.vertexShaderVersion = 0xFFFE0000u | 2u << 8;
    caps.maxTextureWidth = caps.maxTextureHeight = 4096;
    // Room for 224 shader constants of four floats each, the limit that the constant setters and
    // getters check against.
    shaderConstants.assign(4 * 224, 0.0f);
    MakeBackBuffer();
}

CRecordingDevice::~CRecordingDevice()
{
    if (m_renderTarget)
        m_renderTarget->Release();
    if (m_backBuffer)
        m_backBuffer->Release();
}

// Serves both construction and Reset. The old pair is released first, though a surface that
// someone else still references lives on. Width and height fall back to 800 and 600 independently
// of each other.
void CRecordingDevice::MakeBackBuffer()
{
    if (m_renderTarget)
        m_renderTarget->Release();
    if (m_backBuffer)
        m_backBuffer->Release();
    const uint32_t w = m_parameters.backBufferWidth ? m_parameters.backBufferWidth : 800;
    const uint32_t h = m_parameters.backBufferHeight ? m_parameters.backBufferHeight : 600;
    m_backBuffer = new CRecordingSurface(w, h, Format::X8R8G8B8, Usage::RenderTarget, Pool::Default, nullptr);
    // m_backBuffer and m_renderTarget now point at one surface but are released separately, so
    // each needs a reference of its own.
    m_backBuffer->AddRef();
    m_renderTarget = m_backBuffer;
}

void CRecordingDevice::Record(std::string line) { calls.push_back(std::move(line)); }

// Matches at the start of a line only and keeps the call order. The prefix "SetTexture" also finds
// "SetTextureStageState(...)"; adding the bracket, "SetTexture(", separates them.
std::vector<std::string> CRecordingDevice::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

HResult CRecordingDevice::TestCooperativeLevel()
{
    Record("TestCooperativeLevel");
    return cooperativeLevel;
}

// A failed reset leaves the parameters, the cooperative level and the back buffer as they were. A
// successful one ends a simulated device loss and makes the new back buffer the render target;
// recorded calls, draws and states are kept.
HResult CRecordingDevice::Reset(PresentParameters* parameters)
{
    Record("Reset");
    ++resetCount;
    if (Failed(resetResult))
        return resetResult;
    m_parameters = *parameters;
    cooperativeLevel = result::Ok;
    MakeBackBuffer();
    return result::Ok;
}

HResult CRecordingDevice::GetDeviceCaps(DeviceCaps* out)
{
    *out = caps;
    return result::Ok;
}

HResult CRecordingDevice::GetRenderTarget(uint32_t index, IDeviceSurface** surface)
{
    Record("GetRenderTarget(" + std::to_string(index) + ")");
    if (index != 0 || !m_renderTarget)
        return result::NotAvailable;
    m_renderTarget->AddRef();
    *surface = m_renderTarget;
    return result::Ok;
}

HResult CRecordingDevice::SetRenderTarget(uint32_t index, IDeviceSurface* surface)
{
    // The back buffer is written by name, because an address would differ between runs and could
    // not be compared with fixed text.
    Record("SetRenderTarget(" + std::to_string(index) + ", " +
           (surface == m_backBuffer ? std::string("backbuffer") : Hex(surface)) + ")");
    if (index != 0 || !surface)
        return result::InvalidCall;
    // The new surface is referenced before the old one is released: when both are the same object,
    // the other order could destroy it in between.
    surface->AddRef();
    if (m_renderTarget)
        m_renderTarget->Release();
    m_renderTarget = surface;
    return result::Ok;
}

HResult CRecordingDevice::GetBackBuffer(uint32_t, uint32_t, IDeviceSurface** surface)
{
    Record("GetBackBuffer");
    if (Failed(backBufferResult))
        return backBufferResult;
    // Callers own this reference, and one they forget keeps the old surface alive across a Reset.
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return result::Ok;
}

HResult CRecordingDevice::SetRenderState(uint32_t state, uint32_t value)
{
    Record("SetRenderState(" + std::to_string(state) + ", " + std::to_string(value) + ")");
    renderStates[state] = value;
    return result::Ok;
}

HResult CRecordingDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    Record("SetTextureStageState(" + std::to_string(stage) + ", " + std::to_string(type) + ", " +
           std::to_string(value) + ")");
    if (stage >= stageStates.size())
        return result::InvalidCall;
    stageStates[stage][type] = value;
    return result::Ok;
}

HResult CRecordingDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    Record("SetSamplerState(" + std::to_string(sampler) + ", " + std::to_string(type) + ", " + std::to_string(value) +
           ")");
    if (sampler >= samplerStates.size())
        return result::InvalidCall;
    samplerStates[sampler][type] = value;
    return result::Ok;
}

HResult CRecordingDevice::SetTexture(uint32_t stage, IDeviceTexture* texture)
{
    Record("SetTexture(" + std::to_string(stage) + ", " + (texture ? Hex(texture) : std::string("null")) + ")");
    if (stage >= textures.size())
        return result::InvalidCall;
    // The pointer is stored without an AddRef here, so binding a texture does not prolong its
    // life.
    textures[stage] = texture;
    return result::Ok;
}

HResult CRecordingDevice::SetFVF(uint32_t format)
{
    Record("SetFVF(" + std::to_string(format) + ")");
    fvf = format;
    return result::Ok;
}

HResult CRecordingDevice::SetPixelShader(IDevicePixelShader* shader)
{
    Record("SetPixelShader(" + (shader ? Hex(shader) : std::string("null")) + ")");
    pixelShader = shader;
    return result::Ok;
}

HResult CRecordingDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    Record("SetPixelShaderConstantF(" + std::to_string(start) + ", " + std::to_string(count) + ")");
    // The whole range must fit, or nothing is copied. With 224 constants, start 223 and count 1
    // reach exactly 896 floats and pass; count 2 would need 900 and is refused.
    if ((start + count) * 4 > shaderConstants.size())
        return result::InvalidCall;
    std::copy(data, data + count * 4, shaderConstants.begin() + start * 4);
    return result::Ok;
}

// Unlike the setter, this leaves no line in the call list.
HResult CRecordingDevice::GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count)
{
    if ((start + count) * 4 > shaderConstants.size())
        return result::InvalidCall;
    std::copy(shaderConstants.begin() + start * 4, shaderConstants.begin() + (start + count) * 4, data);
    return result::Ok;
}

HResult CRecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        uint32_t format, uint32_t pool, IDeviceTexture** texture)
{
    Record("CreateTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(levels) +
           ", " + std::to_string(usage) + ", " + std::to_string(format) + ", " + std::to_string(pool) + ")");
    // Counts requests, including those that fail below; the output is cleared next, so a failed
    // call leaves null in it.
    ++createTextureCount;
    *texture = nullptr;
    if (Failed(createTextureResult))
        return createTextureResult;
    if (width == 0 || height == 0 || FormatBitsPerPixel(format) == 0)
        return result::InvalidCall;
    *texture = new CRecordingTexture(width, height, levels, usage, format, pool);
    return result::Ok;
}

HResult CRecordingDevice::CreatePixelShader(const ShaderCode& code, IDevicePixelShader** shader)
{
    Record("CreatePixelShader");
    *shader = nullptr;
    if (Failed(createPixelShaderResult))
        return createPixelShaderResult;
    *shader = new CRecordingPixelShader(code);
    return result::Ok;
}

HResult CRecordingDevice::CreateQuery(uint32_t type, IDeviceQuery** query)
{
    Record("CreateQuery(" + std::to_string(type) + ")");
    ++createQueryCount;
    *query = nullptr;
    if (Failed(createQueryResult))
        return createQueryResult;
    if (type != QueryType::Event)
        return result::NotAvailable;
    // lastQuery lets a test look at the query's counters, but the reference goes to the caller:
    // the pointer is usable only while the caller keeps the query.
    lastQuery = new CRecordingQuery(queryPendingPolls);
    *query = lastQuery;
    return result::Ok;
}

HResult CRecordingDevice::BeginScene()
{
    Record("BeginScene");
    if (Failed(beginSceneResult))
        return beginSceneResult;
    // Scenes don't nest: a second BeginScene without an EndScene is refused, and the first scene
    // stays open.
    if (m_inScene)
        return result::InvalidCall;
    m_inScene = true;
    return result::Ok;
}

HResult CRecordingDevice::EndScene()
{
    Record("EndScene");
    if (!m_inScene)
        return result::InvalidCall;
    m_inScene = false;
    return result::Ok;
}

HResult CRecordingDevice::Clear(uint32_t rectCount, const DeviceRect*, uint32_t flags, uint32_t color, float, uint32_t)
{
    char text[64];
    std::snprintf(text, sizeof text, "Clear(%u, %u, %08x)", rectCount, flags, color);
    Record(text);
    // The target may be some other surface class set through SetRenderTarget, hence the cast; such
    // a target is left alone. The fill covers the whole surface, as the rectangles are merely
    // counted in the recorded line.
    if (auto* target = dynamic_cast<CRecordingSurface*>(m_renderTarget); target && (flags & ClearFlags::Target))
        target->Fill(color);
    return result::Ok;
}

HResult CRecordingDevice::DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices, uint32_t stride)
{
    Record("DrawPrimitiveUP(" + std::to_string(type) + ", " + std::to_string(count) + ")");
    // The number of vertices to copy follows from the primitive type: two triangles take 6
    // vertices as a list but 4 as a strip or fan. An unknown type leaves a line in the call list
    // but no draw record.
    uint32_t n = 0;
    switch (type) {
    case PrimitiveType::PointList:
        n = count;
        break;
    case PrimitiveType::LineList:
        n = count * 2;
        break;
    case PrimitiveType::LineStrip:
        n = count + 1;
        break;
    case PrimitiveType::TriangleList:
        n = count * 3;
        break;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        n = count + 2;
        break;
    default:
        return result::InvalidCall;
    }
    DrawRecord draw;
    draw.primitiveType = type;
    draw.primitiveCount = count;
    draw.stride = stride;
    draw.vertexCount = n;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The vertices are the caller's memory and may be reused after the call, so their bytes are
    // copied.
    draw.bytes.assign(bytes, bytes + size_t(n) * stride);
    draw.textures = {textures[0], textures[1]};
    // A blend state never set is reported as 0. Looking it up with count first keeps the []
    // operator from adding an entry to renderStates.
    draw.srcBlend = renderStates.count(RenderState::SrcBlend) ? renderStates[RenderState::SrcBlend] : 0;
    draw.destBlend = renderStates.count(RenderState::DestBlend) ? renderStates[RenderState::DestBlend] : 0;
    draw.pixelShader = pixelShader;
    draw.renderTarget = m_renderTarget;
    // Drawing outside a scene is accepted; the flag lets a test tell the difference.
    draw.inScene = m_inScene;
    draws.push_back(std::move(draw));
    return result::Ok;
}

HResult CRecordingDevice::Present()
{
    Record("Present");
    // Includes presents that return a failure through presentResult.
    ++presentCount;
    return presentResult;
}

} // namespace kx::test
