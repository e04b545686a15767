/*
 * Setters write into a wanted set, which is compared with an applied set mirroring what was last
 * sent, so redundant device calls are dropped. PushVertices ties the two together: when something
 * differs it draws the pending batch, sends the changes and only then copies in the new vertices.
 * That order matters, because Flush draws with whatever states the device has at that moment. A
 * frame runs from BeginScene, which resends the tracked states, through the pushes to EndScene,
 * which draws the rest and presents.
 */
#include "graphics/device/DeviceBatcher.h"

#include "core/diag/Logger.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/device/RenderTrace.h"
#include "platform/DeviceRef.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace kx::graphics {

using namespace platform;

namespace {

struct InitialSlot {
    uint32_t slot;
    uint32_t stage0;
    uint32_t stageN;
};

// Stage 0 multiplies the texture with the current colour, which on the first stage is the vertex
// diffuse colour. Later stages start disabled, so one texture is drawn until SetStageState enables
// more.
constexpr InitialSlot kInitialSlots[] = {
    {TextureStageState::ColorOp, TextureOp::Modulate, TextureOp::Disable},
    {TextureStageState::ColorArg1, TextureArg::Texture, TextureArg::Texture},
    {TextureStageState::ColorArg2, TextureArg::Current, TextureArg::Current},
    {TextureStageState::AlphaOp, TextureOp::Modulate, TextureOp::Disable},
    {TextureStageState::AlphaArg1, TextureArg::Texture, TextureArg::Texture},
    {TextureStageState::AlphaArg2, TextureArg::Current, TextureArg::Current},
    {TextureStageState::TexCoordIndex, 0, 0},
    {CDeviceBatcher::SlotAddressU, TextureAddress::Clamp, TextureAddress::Clamp},
    {CDeviceBatcher::SlotAddressV, TextureAddress::Clamp, TextureAddress::Clamp},
    {CDeviceBatcher::SlotMagFilter, TextureFilter::Linear, TextureFilter::Linear},
    {CDeviceBatcher::SlotMinFilter, TextureFilter::Linear, TextureFilter::Linear},
    {CDeviceBatcher::SlotMipFilter, TextureFilter::None, TextureFilter::None},
};

// The slots that reach the device, in the order they are sent.
constexpr uint32_t kSentSlots[] = {1, 2, 3, 4, 5, 6, 11, 13, 14, 16, 17, 18};

// Returns 0 for a slot whose number is itself a texture stage state; ApplyStates then sends it
// through SetTextureStageState.
uint32_t SamplerStateOfSlot(uint32_t slot)
{
    switch (slot) {
    case CDeviceBatcher::SlotAddressU:
        return SamplerState::AddressU;
    case CDeviceBatcher::SlotAddressV:
        return SamplerState::AddressV;
    case CDeviceBatcher::SlotMagFilter:
        return SamplerState::MagFilter;
    case CDeviceBatcher::SlotMinFilter:
        return SamplerState::MinFilter;
    case CDeviceBatcher::SlotMipFilter:
        return SamplerState::MipFilter;
    default:
        return 0;
    }
}

// Leftover vertices are rounded away: 7 vertices give 2 triangles as a list but 5 as a strip or
// fan. The guards on strips and fans keep the unsigned subtraction from wrapping.
uint32_t PrimitiveCount(uint32_t kind, uint32_t vertices)
{
    switch (kind) {
    case PrimitiveType::PointList:
        return vertices;
    case PrimitiveType::LineList:
        return vertices / 2;
    case PrimitiveType::LineStrip:
        return vertices ? vertices - 1 : 0;
    case PrimitiveType::TriangleList:
        return vertices / 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return vertices >= 2 ? vertices - 2 : 0;
    default:
        return 0;
    }
}

IGraphicsDevice* Device() { return CDirect3DDevice::Instance().GetDevice(); }

} // namespace

bool CDeviceBatcher::StageRecord::operator==(const StageRecord& other) const
{
    return texture == other.texture && std::memcmp(slots, other.slots, sizeof slots) == 0;
}

CDeviceBatcher::CDeviceBatcher() { SetInitialStages(); }

void CDeviceBatcher::SetInitialStages()
{
    for (uint32_t stage = 0; stage < m_stageCount; ++stage) {
        m_wanted[stage] = StageRecord{};
        for (const InitialSlot& initial : kInitialSlots)
            m_wanted[stage].slots[initial.slot] = stage == 0 ? initial.stage0 : initial.stageN;
    }
}

bool CDeviceBatcher::InitDeviceStates()
{
    IGraphicsDevice* device = Device();
    if (!device)
        return false;
    m_dirty = false;
    m_wantedBlend = BlendNormal;
    m_appliedBlend = 0;
    m_wantedShader = m_appliedShader = nullptr;
    ForgetRenderTarget();

    // Apart from the two blend factors, these states are not tracked in the wanted and applied
    // sets, so ApplyStates will not restore them after a reset.
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::SpecularEnable, 0);
    device->SetRenderState(RenderState::ZWriteEnable, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::CullMode, Cull::None);
    device->SetRenderState(RenderState::Clipping, 0);
    device->SetRenderState(RenderState::DitherEnable, 0);
    device->SetFVF(ScreenVertexFormat);

    SetInitialStages();
    // Forced, because m_applied still describes the device as it was before the reset and would
    // hide values that have to be sent.
    ApplyStates(true);
    return true;
}

bool CDeviceBatcher::BeginScene()
{
    IGraphicsDevice* device = Device();
    if (!device)
        return false;
    if (CDirect3DDevice::CheckResult(device->BeginScene(), "Begin scene", diag::LogTrace))
        return false;
    Clear(0xFF000000u);
    if (m_trace)
        CRenderTrace::BeginTrace();
    for (uint32_t stage = 0; stage < m_stageCount; ++stage)
        m_wanted[stage].texture = nullptr;
    ApplyStates(true);
    // Vertices left over from before the scene are dropped. NoKind matches no valid kind, so the
    // first push goes through ApplyStates and sets kind, format and stride.
    m_batchCount = 0;
    m_batchKind = NoKind;
    return true;
}

bool CDeviceBatcher::EndScene()
{
    Flush();
    // The wanted textures are plain pointers without a count, so they are not carried over to the
    // next frame.
    for (uint32_t stage = 0; stage < m_stageCount; ++stage)
        m_wanted[stage].texture = nullptr;

    IGraphicsDevice* device = Device();
    if (device) {
        device->EndScene();
        platform::DeviceRef<IDeviceQuery> query;
        if (m_useEventQuery) {
            // The query marks the end of this frame's commands, so it is issued before Present. If
            // it cannot be created, m_useEventQuery is cleared and later frames do not wait.
            if (!CDirect3DDevice::CheckResult(device->CreateQuery(QueryType::Event, query.Put()), "Create query",
                                              diag::LogWarning) &&
                query)
                query->Issue(Issue::End);
            else {
                query.Reset();
                m_useEventQuery = false;
            }
        }
        const bool presented = !CDirect3DDevice::CheckResult(device->Present(), "Present", diag::LogTrace);
        if (query && presented) {
            uint8_t data = 0;
            // Waits until the device has worked through the commands up to the query, which keeps
            // frames from queueing up. Only False repeats the loop, so an error result ends it
            // too.
            while (query->GetData(&data, 1, GetDataFlags::Flush) == result::False)
                std::this_thread::yield();
        }
    }

    if (m_trace) {
        if (CRenderTrace* trace = CRenderTrace::Current())
            trace->WriteSnapshot();
        m_trace = false;
    }
    return true;
}

// Acts at once on the target the device has now: batched vertices are not drawn first, and a
// target that is only wanted is not applied.
void CDeviceBatcher::Clear(uint32_t argb)
{
    if (IGraphicsDevice* device = Device())
        device->Clear(0, nullptr, ClearFlags::Target, argb, 0.0f, 0);
}

void CDeviceBatcher::SetStageTexture(uint32_t stage, IDeviceTexture* texture)
{
    if (stage >= m_stageCount)
        return;
    if (m_wanted[stage].texture != texture) {
        m_wanted[stage].texture = texture;
        m_dirty = true;
    }
}

void CDeviceBatcher::SetStageState(uint32_t stage, uint32_t slot, uint32_t value)
{
    if (stage >= m_stageCount || slot >= SlotCount)
        return;
    if (m_wanted[stage].slots[slot] != value) {
        m_wanted[stage].slots[slot] = value;
        m_dirty = true;
    }
}

void CDeviceBatcher::SetBlendMode(BlendModes mode)
{
    if (m_wantedBlend != uint32_t(mode)) {
        m_wantedBlend = uint32_t(mode);
        m_dirty = true;
    }
}

void CDeviceBatcher::SetPixelShader(IDevicePixelShader* shader)
{
    if (m_wantedShader != shader) {
        m_wantedShader = shader;
        m_dirty = true;
    }
}

void CDeviceBatcher::SetRenderTarget(IDeviceTexture* texture)
{
    if (m_wantedTarget.Get() != texture) {
        m_wantedTarget = platform::DeviceRef<IDeviceTexture>::Share(texture);
        m_dirty = true;
    }
}

// With both sides null, an unforced ApplyStates sees no difference and sends nothing; the next
// forced one sets the back buffer.
void CDeviceBatcher::ForgetRenderTarget()
{
    m_wantedTarget.Reset();
    m_appliedTarget.Reset();
}

// The caller guarantees that the vertices fit behind those already in m_batch; PushVertices does
// so through its room value.
void CDeviceBatcher::Append(const uint8_t* vertices, uint32_t count)
{
    std::memcpy(m_batch + size_t(m_batchCount) * m_batchStride, vertices, size_t(count) * m_batchStride);
    m_batchCount += count;
}

void CDeviceBatcher::PushVertices(uint32_t kind, const void* vertices, uint32_t count, uint32_t format, uint32_t stride)
{
    // A kind outside the table would index out of range; a stride so large that the batch cannot hold
    // one primitive would never make progress below.
    if (kind < PrimitiveType::PointList || kind > PrimitiveType::TriangleFan || stride == 0 || count == 0 ||
        !vertices || BatchBytes / stride < m_minVertices[kind])
        return;
    // Strips and fans joined end to end would draw bridging primitives between the pieces.
    if (kind == PrimitiveType::LineStrip || kind == PrimitiveType::TriangleStrip ||
        kind == PrimitiveType::TriangleFan) {
        if (!m_refusedKinds[kind]) {
            m_refusedKinds[kind] = true;
            KX_LOG("renderer", diag::LogWarning, "CDeviceBatcher: primitive kind %u cannot be batched, not drawn",
                   kind);
        }
        return;
    }
    // m_dirty is a cheap hint that a setter changed something, and StatesDiffer decides. Switching
    // a texture from A to B and back to A between two pushes therefore keeps the batch going.
    if (kind != m_batchKind || format != m_batchFormat || stride != m_batchStride || (m_dirty && StatesDiffer())) {
        Flush();
        ApplyStates(false);
        m_batchKind = kind;
        m_batchFormat = format;
        m_batchStride = stride;
    }

    const auto* source = static_cast<const uint8_t*>(vertices);
    uint32_t left = count;
    uint32_t room = BatchBytes / stride - m_batchCount;
    while (left > room) {
        // Only whole primitives go in before a flush, as one cut in two would be lost. With stride
        // 28 the batch holds 192000 / 28 = 6857 vertices; for 9000 triangle list vertices and an
        // empty batch, 6857 % 3 is 2, so 6855 are drawn and 2145 stay batched.
        uint32_t k = room - room % m_vertsPerPrimitive[kind];
        // With too little room for one primitive nothing is appended and Flush empties the batch.
        // The capacity check at the top ensures that the next round has room.
        if (k < m_minVertices[kind])
            k = 0;
        Append(source, k);
        source += size_t(k) * stride;
        left -= k;
        Flush();
        room = BatchBytes / stride - m_batchCount;
    }
    Append(source, left);
    // The wanted states were compared or applied above, so the next push compares them again only
    // after a setter reports a change.
    m_dirty = false;
}

// Records the wanted states, not the applied ones, because PushVertices applies them only
// afterwards. Of the textures, only that of stage 0 is kept.
void CDeviceBatcher::PushScreenVertices(uint32_t kind, const ScreenVertex* vertices, uint32_t count)
{
    if (m_recording && vertices && count)
        m_recording->push_back(
            {kind, m_wanted[0].texture, m_wantedShader, BlendModes(m_wantedBlend), {vertices, vertices + count}});
    PushVertices(kind, vertices, count, ScreenVertexFormat, sizeof(ScreenVertex));
}

// Without a device the vertices are dropped. Kind, format and stride stay as they are, which lets
// PushVertices go on filling the batch in its loop.
void CDeviceBatcher::Flush()
{
    if (m_batchCount == 0)
        return;
    if (IGraphicsDevice* device = Device())
        device->DrawPrimitiveUP(m_batchKind, PrimitiveCount(m_batchKind, m_batchCount), m_batch, m_batchStride);
    if (m_trace)
        if (CRenderTrace* trace = CRenderTrace::Current())
            trace->TracePrimitives(m_batchKind, m_batch, m_batchStride, m_batchCount);
    m_batchCount = 0;
}

// Does not flush: the caller has to draw or drop the batch first, or its vertices would get the
// new states. force also sends values that look unchanged, for when the device may have lost them.
void CDeviceBatcher::ApplyStates(bool force)
{
    IGraphicsDevice* device = Device();
    if (!device)
        return;
    CRenderTrace* trace = m_trace ? CRenderTrace::Current() : nullptr;

    for (uint32_t stage = 0; stage < m_stageCount; ++stage) {
        StageRecord& wanted = m_wanted[stage];
        StageRecord& applied = m_applied[stage];
        for (uint32_t slot : kSentSlots) {
            if (!force && wanted.slots[slot] == applied.slots[slot])
                continue;
            if (const uint32_t sampler = SamplerStateOfSlot(slot))
                device->SetSamplerState(stage, sampler, wanted.slots[slot]);
            else
                device->SetTextureStageState(stage, slot, wanted.slots[slot]);
            applied.slots[slot] = wanted.slots[slot];
        }
        // The slots never sent still take part in StatesDiffer; keep them in step.
        std::memcpy(applied.slots, wanted.slots, sizeof applied.slots);
        if (force || wanted.texture != applied.texture) {
            device->SetTexture(stage, wanted.texture);
            applied.texture = wanted.texture;
            if (trace)
                trace->TraceTextureChange(wanted.texture);
        }
    }

    if (force || m_wantedTarget.Get() != m_appliedTarget.Get()) {
        if (m_wantedTarget) {
            platform::DeviceRef<IDeviceSurface> surface;
            if (!Failed(m_wantedTarget->GetSurfaceLevel(0, surface.Put())) && surface)
                device->SetRenderTarget(0, surface.Get());
        } else if (IDeviceSurface* backBuffer = CDirect3DDevice::Instance().GetBackBuffer()) {
            device->SetRenderTarget(0, backBuffer);
        }
        m_appliedTarget = m_wantedTarget;
    }

    if (force || m_wantedShader != m_appliedShader) {
        device->SetPixelShader(m_wantedShader);
        m_appliedShader = m_wantedShader;
    }

    if (force || m_wantedBlend != m_appliedBlend) {
        // With a source alpha of 0.25, BlendNormal gives 0.25 of the source plus 0.75 of the
        // destination, BlendAdditive adds 0.25 of the source to the full destination, and
        // BlendNone replaces the destination. Another value leaves the factors as they were.
        switch (m_wantedBlend) {
        case BlendNone:
            device->SetRenderState(RenderState::DestBlend, Blend::Zero);
            device->SetRenderState(RenderState::SrcBlend, Blend::One);
            break;
        case BlendNormal:
            device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
            device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
            break;
        case BlendAdditive:
            device->SetRenderState(RenderState::DestBlend, Blend::One);
            device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
            break;
        default:
            break;
        }
        if (trace)
            trace->TraceBlendChange(m_wantedBlend);
        m_appliedBlend = m_wantedBlend;
    }
}

bool CDeviceBatcher::StatesDiffer() const
{
    if (m_wantedTarget.Get() != m_appliedTarget.Get() || m_wantedShader != m_appliedShader ||
        m_wantedBlend != m_appliedBlend)
        return true;
    for (uint32_t stage = 0; stage < m_stageCount; ++stage)
        if (!(m_wanted[stage] == m_applied[stage]))
            return true;
    return false;
}

void CDeviceBatcher::EnumerateDisplayModes(std::vector<Resolution>& modes)
{
    modes.clear();
    IGraphicsApi* api = CDirect3DDevice::Instance().GetDirect3D();
    if (!api)
        return;
    const uint32_t count = api->GetAdapterModeCount(DefaultAdapter, Format::X8R8G8B8);
    for (uint32_t i = 0; i < count; ++i) {
        DisplayMode mode;
        // Only the size is taken from the mode, so a resolution offered at several refresh rates
        // appears several times.
        if (!Failed(api->EnumAdapterModes(DefaultAdapter, Format::X8R8G8B8, i, &mode)))
            modes.push_back({mode.width, mode.height, true});
    }
}

} // namespace kx::graphics
