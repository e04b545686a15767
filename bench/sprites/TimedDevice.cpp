/*
 * Hands out wrappers that forward each call to the real object and add its duration to one of two
 * running totals. Control goes down a chain: the api wrapper creates a timed device, and that
 * device creates timed queries. Surfaces, textures and shaders pass through unwrapped, so calls
 * made on them directly are not counted. The api wrapper's own calls are not timed either. All
 * wrappers share one set of totals that is never reset here, so a caller measuring an interval
 * must compare values before and after it. Each wrapper releases its inner object when destroyed.
 */
#include "bench/sprites/TimedDevice.h"

#include <chrono>
#include <utility>

namespace kx::bench {

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the call at once and adds its wall time in seconds to total, whether it succeeded or not;
// the result goes back unchanged. A call taking 2 ms adds 0.002.
template <class Call>
HResult Timed(double& total, Call&& call)
{
    const auto start = Clock::now();
    const HResult hr = std::forward<Call>(call)();
    total += std::chrono::duration<double>(Clock::now() - start).count();
    return hr;
}

// Needs a member named m_inner in the class that uses it. Capturing by reference is enough because
// Timed runs the lambda before the method returns, so output pointers are filled in as in a direct
// call.
#define KX_GL(call) Timed(TimedDeviceTotals().glSeconds, [&] { return m_inner->call; })

// Waiting on the end-of-frame query is waiting for the frame the present handed over.
class CTimedQuery final : public CDeviceObject<IDeviceQuery> {
public:
    explicit CTimedQuery(IDeviceQuery* inner) : m_inner(inner) {}
    // Gives back the reference taken over in the constructor, so the creator must not release
    // inner itself.
    ~CTimedQuery() override { m_inner->Release(); }
    HResult Issue(uint32_t flags) override { return KX_GL(Issue(flags)); }
    HResult GetData(void* data, uint32_t size, uint32_t flags) override
    {
        return Timed(TimedDeviceTotals().presentSeconds, [&] { return m_inner->GetData(data, size, flags); });
    }

private:
    IDeviceQuery* m_inner;
};

class CTimedDevice final : public CDeviceObject<IGraphicsDevice> {
public:
    explicit CTimedDevice(IGraphicsDevice* inner) : m_inner(inner) {}
    ~CTimedDevice() override { m_inner->Release(); }

    HResult TestCooperativeLevel() override { return KX_GL(TestCooperativeLevel()); }
    HResult Reset(PresentParameters* p) override { return KX_GL(Reset(p)); }
    HResult GetDeviceCaps(DeviceCaps* caps) override { return KX_GL(GetDeviceCaps(caps)); }
    HResult GetRenderTarget(uint32_t i, IDeviceSurface** s) override { return KX_GL(GetRenderTarget(i, s)); }
    HResult SetRenderTarget(uint32_t i, IDeviceSurface* s) override { return KX_GL(SetRenderTarget(i, s)); }
    HResult GetBackBuffer(uint32_t c, uint32_t i, IDeviceSurface** s) override { return KX_GL(GetBackBuffer(c, i, s)); }
    HResult SetRenderState(uint32_t s, uint32_t v) override { return KX_GL(SetRenderState(s, v)); }
    HResult SetTextureStageState(uint32_t s, uint32_t t, uint32_t v) override
    {
        return KX_GL(SetTextureStageState(s, t, v));
    }
    HResult SetSamplerState(uint32_t s, uint32_t t, uint32_t v) override { return KX_GL(SetSamplerState(s, t, v)); }
    HResult SetTexture(uint32_t s, IDeviceTexture* t) override { return KX_GL(SetTexture(s, t)); }
    HResult SetFVF(uint32_t f) override { return KX_GL(SetFVF(f)); }
    HResult SetPixelShader(IDevicePixelShader* s) override { return KX_GL(SetPixelShader(s)); }
    HResult SetPixelShaderConstantF(uint32_t r, const float* d, uint32_t n) override
    {
        return KX_GL(SetPixelShaderConstantF(r, d, n));
    }
    HResult GetPixelShaderConstantF(uint32_t r, float* d, uint32_t n) override
    {
        return KX_GL(GetPixelShaderConstantF(r, d, n));
    }
    HResult CreateTexture(uint32_t w, uint32_t h, uint32_t l, uint32_t u, uint32_t f, uint32_t p,
                          IDeviceTexture** t) override
    {
        return KX_GL(CreateTexture(w, h, l, u, f, p, t));
    }
    HResult CreatePixelShader(const ShaderCode& c, IDevicePixelShader** s) override
    {
        return KX_GL(CreatePixelShader(c, s));
    }
    HResult CreateQuery(uint32_t type, IDeviceQuery** query) override
    {
        IDeviceQuery* inner = nullptr;
        // The real query goes into a local first, so the caller only ever receives the wrapper.
        // Without that, waits in GetData would bypass presentSeconds.
        const HResult hr = KX_GL(CreateQuery(type, &inner));
        *query = inner ? new CTimedQuery(inner) : nullptr;
        return hr;
    }
    HResult BeginScene() override { return KX_GL(BeginScene()); }
    HResult EndScene() override { return KX_GL(EndScene()); }
    HResult Clear(uint32_t n, const DeviceRect* r, uint32_t f, uint32_t c, float z, uint32_t s) override
    {
        return KX_GL(Clear(n, r, f, c, z, s));
    }
    HResult DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) override
    {
        return KX_GL(DrawPrimitiveUP(type, count, vertices, stride));
    }
    HResult Present() override
    {
        return Timed(TimedDeviceTotals().presentSeconds, [&] { return m_inner->Present(); });
    }

private:
    IGraphicsDevice* m_inner;
};

#undef KX_GL

} // namespace

DeviceTimes& TimedDeviceTotals()
{
    // Created zeroed on the first call; the reference stays valid afterwards, so callers may keep
    // it.
    static DeviceTimes totals;
    return totals;
}

CTimedApi::~CTimedApi()
{
    // A null inner is allowed: the methods then answer NotAvailable, or zero modes.
    if (m_inner)
        m_inner->Release();
}

HResult CTimedApi::CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                                PresentParameters* parameters, IGraphicsDevice** device)
{
    *device = nullptr;
    if (!m_inner)
        return result::NotAvailable;
    IGraphicsDevice* inner = nullptr;
    const HResult hr = m_inner->CreateDevice(adapter, deviceType, focusWindow, behaviorFlags, parameters, &inner);
    // Tests the pointer, not hr, so a wrapper exists exactly when there is a device to own.
    // Otherwise the caller keeps the null set at the top together with the inner result.
    if (inner)
        *device = new CTimedDevice(inner);
    return hr;
}

HResult CTimedApi::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, DeviceCaps* caps)
{
    return m_inner ? m_inner->GetDeviceCaps(adapter, deviceType, caps) : result::NotAvailable;
}

uint32_t CTimedApi::GetAdapterModeCount(uint32_t adapter, uint32_t format)
{
    return m_inner ? m_inner->GetAdapterModeCount(adapter, format) : 0;
}

HResult CTimedApi::EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* mode)
{
    return m_inner ? m_inner->EnumAdapterModes(adapter, format, index, mode) : result::NotAvailable;
}

} // namespace kx::bench
