/*
 * Runs the frame cycle, recovers from device loss and forwards render state to the state stack and
 * vertices to the batcher. BeginScene calls CheckDevice, which may rebuild through InitGraphics;
 * that releases resources, creates or resets the device, recomputes the letterbox and notifies the
 * resource owners. Mode changes are only noted when requested and carried out later, by
 * ApplyPendingModeChange in a window or by CheckDevice in full screen. Host, observer and owners
 * are borrowed pointers that must outlive their registration.
 */
#include "graphics/Renderer.h"
#include "graphics/text/TextRender.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "graphics/ColorOps.h"
#include "graphics/Letterbox.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/device/PixelShader.h"
#include "graphics/device/RenderStateStack.h"
#include "graphics/texture/Surface.h"

#include <algorithm>

namespace kx::graphics {

// m_textRender takes its value from m_ownTextRender, so the latter must stay declared first in the
// class.
CRenderer::CRenderer()
    : m_stateStack(std::make_unique<CRenderStateStack>()), m_batcher(std::make_unique<CDeviceBatcher>()),
      m_ownTextRender(std::make_unique<CTextRender>()), m_textRender(m_ownTextRender.get())
{
}

void CRenderer::SetTextRender(ITextRender* text) { m_textRender = text ? text : m_ownTextRender.get(); }

// Registered owners are still called here, so an owner that dies earlier must remove itself first.
CRenderer::~CRenderer() { ReleaseDeviceResources(false); }

void CRenderer::AddResourceOwner(IDeviceResourceOwner* owner)
{
    // Null and repeated owners are ignored, so each one is notified once per release or restore.
    if (owner && std::find(m_resourceOwners.begin(), m_resourceOwners.end(), owner) == m_resourceOwners.end()) {
        m_resourceOwners.push_back(owner);
    }
}

void CRenderer::RemoveResourceOwner(IDeviceResourceOwner* owner) { std::erase(m_resourceOwners, owner); }

bool CRenderer::InitWindow(bool fullscreen, bool is32Bit, uint32_t width, uint32_t height)
{
    // Repeating the current mode leaves the device alone. In a window the stored size is the
    // client size last read by UpdateWindowInfo, not necessarily the size last asked for.
    if (m_windowInitialised && fullscreen == m_isFullscreen && is32Bit == m_is32Bit && width == m_width &&
        height == m_height) {
        return true;
    }
    m_windowInitialised = true;
    m_isFullscreen = fullscreen;
    m_is32Bit = is32Bit;
    m_width = width;
    m_height = height;
    return InitGraphics();
}

bool CRenderer::InitGraphics()
{
    // Render targets must be gone before the device is reset, and the window size must be current
    // before it is used for the back buffer and the letterbox.
    ReleaseDeviceResources(true);
    if (!m_isFullscreen) {
        UpdateWindowInfo();
    }
    KX_LOG("renderer", diag::LogInfo,
           "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i m_Width=%i m_Height=%i "
           "m_IsFullscreen=%i",
           int(m_sourceWidth), int(m_sourceHeight), int(m_width), int(m_height), int(m_isFullscreen));
    m_deviceLost = true;
    // A failure is logged by the device layer; the next CheckDevice tries again.
    CDirect3DDevice::Instance().CreateOrResetDevice(m_host ? m_host->GetWindowHandle() : nullptr, m_width, m_height,
                                                    m_isFullscreen);
    UpdateLetterbox();
    KX_LOG("renderer", diag::LogInfo,
           "CRenderer::InitGraphics calculated aspect: m_AspectK.X=%f m_AspectK.Y=%f m_AspectOffset.Y=%f "
           "m_AspectOffset.X=%f",
           double(m_aspectK.X), double(m_aspectK.Y), double(m_aspectOffset.Y), double(m_aspectOffset.X));
    if (CDirect3DDevice::Instance().GetDevice()) {
        // The fixed states are set before the owners are told, as DeviceRestored promises them. An
        // owner must not add or remove owners from that callback, since the list is being walked.
        m_batcher->InitDeviceStates();
        for (IDeviceResourceOwner* owner : m_resourceOwners) {
            owner->DeviceRestored();
        }
    }
    // Cleared even if no device came up: CheckDevice then sees the null device and calls
    // InitGraphics again.
    m_deviceLost = false;
    return true;
}

bool CRenderer::HasDevice() const { return CDirect3DDevice::Instance().GetDevice() != nullptr; }

void CRenderer::UpdateWindowInfo()
{
    uint32_t w = 0, h = 0;
    // Without a window the last known size stays.
    if (m_host && m_host->GetClientSize(w, h)) {
        m_width = w;
        m_height = h;
    }
}

void CRenderer::UpdateLetterbox()
{
    const Letterbox box = ComputeLetterbox(m_sourceWidth, m_sourceHeight, m_width, m_height, m_keepAspect);
    m_aspectK = box.Scale;
    m_aspectOffset = box.Offset;
    m_stateStack->SetScreenTransform(m_aspectK, m_aspectOffset);
    if (m_host) {
        m_host->SetViewport(GetActiveRect(), GetScale());
    }
}

void CRenderer::SetSourceResolution(int width, int height)
{
    // Negative sizes become 0, for which the letterbox stays at scale 1 and offset 0.
    m_sourceWidth = static_cast<uint32_t>(std::max(width, 0));
    m_sourceHeight = static_cast<uint32_t>(std::max(height, 0));
    UpdateLetterbox();
}

void CRenderer::SetKeepAspect(bool keep)
{
    m_keepAspect = keep;
    UpdateLetterbox();
}

misc::Rect<float> CRenderer::GetActiveRect() const
{
    // A 1024x768 source on a 1920x1080 back buffer uses 1440 pixels of width, so the offset is 240
    // and the result is 240, 0, 1440, 1080.
    return {m_aspectOffset.X, m_aspectOffset.Y, float(m_width) - 2 * m_aspectOffset.X,
            float(m_height) - 2 * m_aspectOffset.Y};
}

void CRenderer::EnumerateResolutions() { m_batcher->EnumerateDisplayModes(m_resolutions); }

void CRenderer::RequestModeChange(bool is32Bit)
{
    m_modeChangePending = true;
    m_pendingIs32Bit = is32Bit;
}

void CRenderer::ApplyPendingModeChange()
{
    // In full screen the change waits until CheckDevice finds the device lost.
    if (!m_modeChangePending || m_isFullscreen) {
        return;
    }
    // Cleared before the host is called, so a nested call finds nothing pending. Without a host
    // the request is dropped.
    m_modeChangePending = false;
    if (!m_host) {
        return;
    }
    uint32_t w = 0, h = 0;
    m_host->GetScreenMode(w, h);
    m_host->ChangeScreenMode(false, m_pendingIs32Bit, w, h);
}

// False means the device is lost and cannot be reset yet, so the frame is skipped. True does not
// promise a device, because a rebuild may have failed; BeginScene therefore looks for one again.
bool CRenderer::CheckDevice()
{
    platform::IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
    if (device) {
        const platform::HResult hr = device->TestCooperativeLevel();
        // CheckResult returns true for a failed result. Only DeviceNotReset goes on to the rebuild
        // below.
        if (CDirect3DDevice::CheckResult(hr, "Test cooperative level", diag::LogTrace)) {
            m_deviceLost = true;
            if (hr != platform::result::DeviceNotReset) {
                return false; // lost, and cannot be reset yet
            }
        }
    }
    // A pending full-screen change replaces the plain reset: everything is released, not just what
    // a reset invalidates, and the host gets 0 by 0 as the size.
    if (m_deviceLost && m_modeChangePending && m_isFullscreen) {
        m_modeChangePending = false;
        ReleaseDeviceResources(false);
        if (m_host) {
            m_host->ChangeScreenMode(true, m_pendingIs32Bit, 0, 0);
        }
        return true;
    }
    if (!m_deviceLost && device) {
        return true;
    }
    InitGraphics();
    return true;
}

// After false no scene is open and FrameBegin was not sent, so EndScene belongs only after true.
bool CRenderer::BeginScene()
{
    if (!CheckDevice()) {
        return false;
    }
    if (!CDirect3DDevice::Instance().GetDevice()) {
        return false;
    }
    // Done before the scene opens, so that the batcher does not start a frame on a texture that
    // has gone.
    DropLostRenderTarget();
    if (!m_batcher->BeginScene()) {
        // Makes the next CheckDevice rebuild even if the cooperative level test passes.
        m_deviceLost = true;
        return false;
    }
    m_stateStack->Reset();
    if (m_frameObserver) {
        m_frameObserver->FrameBegin();
    }
    return true;
}

bool CRenderer::EndScene()
{
    m_batcher->EndScene();
    if (m_frameObserver) {
        m_frameObserver->FrameEnd();
    }
    return true;
}

void CRenderer::ReleaseDeviceResources(bool forReset)
{
    // The batcher must not keep a render target whose texture goes away now.
    m_batcher->ForgetRenderTarget();
    m_targetSurface = nullptr;
    if (!forReset) {
        CPixelShader::ReleaseAll();
    }
    for (IDeviceResourceOwner* owner : m_resourceOwners) {
        owner->ReleaseDeviceResources(forReset);
    }
    // The device goes last, after the shaders and the owners have let go of the objects made from
    // it.
    CDirect3DDevice::Instance().Release(forReset);
}

void CRenderer::Clear(const Color& color) { m_batcher->Clear(PackColor(color)); }
void CRenderer::FlushBatch() { m_batcher->Flush(); }

void CRenderer::SetBlendMode(BlendModes mode) { m_stateStack->SetBlendMode(mode); }
BlendModes CRenderer::GetBlendMode() const { return m_stateStack->GetBlendMode(); }
void CRenderer::SetColor(const Color& color) { m_stateStack->SetColor(color); }
const Color& CRenderer::GetColor() const { return m_stateStack->GetColor(); }
void CRenderer::ApplyMatrix(const misc::FloatMatrix& m) { m_stateStack->ApplyMatrix(m); }
const misc::FloatMatrix& CRenderer::GetMatrix() const { return m_stateStack->GetMatrix(); }
void CRenderer::SetClipPoly(const misc::Poly<4>& poly) { m_stateStack->SetClipPoly(poly); }
void CRenderer::SetPixelShader(CPixelShader* shader) { m_stateStack->SetPixelShader(shader); }
void CRenderer::PushState() { m_stateStack->PushState(); }
void CRenderer::PopState() { m_stateStack->PopState(); }
void CRenderer::PushMatrix() { m_stateStack->PushMatrix(); }
void CRenderer::PopMatrix() { m_stateStack->PopMatrix(); }
void CRenderer::PushColor() { m_stateStack->PushColor(); }
void CRenderer::PopColor() { m_stateStack->PopColor(); }
void CRenderer::PushBlendMode() { m_stateStack->PushBlendMode(); }
void CRenderer::PopBlendMode() { m_stateStack->PopBlendMode(); }

misc::FloatMatrix CRenderer::GetScreenMatrix() const { return GetMatrix() * m_stateStack->GetScreenTransform(); }

// Blend mode, texture and shader go straight to the batcher, so GetBlendMode still reports the
// state stack's mode. A null surface draws untextured.
void CRenderer::BeginScreenTriangles(CSurface* surface, BlendModes blend)
{
    m_batcher->SetBlendMode(blend);
    m_batcher->SetStageTexture(0, surface ? surface->GetDeviceTexture() : nullptr);
    const CPixelShader* shader = m_stateStack->GetPixelShader();
    m_batcher->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);
}

// Clipping works in place in the caller's array, so the public size must match the limit the state
// stack clips to.
static_assert(CRenderer::kMaxScreenVertices == CRenderStateStack::kMaxVertices);

bool CRenderer::HasClipRegion() const { return m_stateStack->GetClipRegion() != nullptr; }

void CRenderer::PushScreenTriangles(platform::ScreenVertex* vertices, int& count)
{
    m_stateStack->ClipPolygon(vertices, count);
    // count now holds what clipping left; below three there is no triangle to queue.
    if (count < 3)
        return;
    m_batcher->PushScreenVertices(platform::PrimitiveType::TriangleList, vertices, uint32_t(count));
}

void CRenderer::DrawShaderPass(CSurface& source, const CPixelShader& shader, const platform::ScreenVertex* vertices,
                               uint32_t count)
{
    // Vertices already queued are sent while their own target and blending still apply.
    m_batcher->Flush();
    m_batcher->SetBlendMode(BlendNone);
    m_batcher->SetRenderTarget(nullptr);
    m_targetSurface = nullptr;
    m_batcher->SetStageTexture(0, source.GetDeviceTexture());
    m_batcher->SetPixelShader(shader.GetDeviceShader());
    m_batcher->PushScreenVertices(platform::PrimitiveType::TriangleList, vertices, count);
    m_batcher->SetPixelShader(nullptr);
    // Sends the pass before the blend mode changes back. The render target is not restored:
    // drawing stays on the back buffer.
    m_batcher->Flush();
    m_batcher->SetBlendMode(GetBlendMode());
}

uint32_t CRenderer::GetPixelShaderVersion() { return CDirect3DDevice::Instance().GetCaps().pixelShaderVersion; }

void CRenderer::SetRenderTarget(CSurface* surface)
{
    if (!surface) {
        m_batcher->SetRenderTarget(nullptr);
        m_targetSurface = nullptr;
    } else if (surface->GetFlags() & CSurface::FlagRenderTarget) {
        m_batcher->SetRenderTarget(surface->GetDeviceTexture());
        m_targetSurface = surface;
    }
}

void CRenderer::DropLostRenderTarget()
{
    platform::IDeviceTexture* target = m_batcher->GetRenderTarget();
    if (!target)
        return;
    const CSurface* surface = m_targetSurface.Get();
    // The target holds only while the surface lives and still has the same device texture; a
    // released or replaced texture counts as lost. The old pointer is only compared here, not
    // followed.
    if (surface && surface->PeekDeviceTexture() == target)
        return;
    // Its owner let it go without giving the target back (a script's shader pass collected between its start and
    // its flush): what was drawn into it since is lost, and the frames go to the screen again.
    const char* const text = "the render target went while it was set (its owner let it go before giving it back): "
                             "drawing goes to the screen again";
    if (diag::AdmitReport("renderer", text, diag::Repeats::Silent))
        KX_LOG("renderer", diag::LogWarning, "%s", text);
    m_batcher->SetRenderTarget(nullptr);
    m_targetSurface = nullptr;
}

} // namespace kx::graphics
