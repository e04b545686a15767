/*
 * Redirects drawing into an off-screen target and then sends that target through a pixel shader as
 * one quad. StartSurface binds and blackens the target, and FlushSurface draws it. The active flag
 * pairs the two: a second start, or a flush without a start, does nothing. Targets, recorded size
 * and quad change together in CreateTargets.
 */
#include "quest/ShaderDraw.h"

#include "core/diag/Logger.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"

namespace qe {

namespace {

// Positions are shifted by half a pixel so that texels fall on pixel centres: a width of 1024
// spans -0.5 to 1023.5 while u runs from 0 to 1.
std::array<kx::platform::ScreenVertex, 6> Quad(float w, float h)
{
    const float x1 = w - 0.5f, y1 = h - 0.5f;
    const uint32_t white = 0xFFFFFFFF;
    return {{{-0.5f, -0.5f, 0, 1, white, 0, 0, 0},
             {-0.5f, y1, 0, 1, white, 0, 0, 1},
             {x1, -0.5f, 0, 1, white, 0, 1, 0},
             {x1, -0.5f, 0, 1, white, 0, 1, 0},
             {-0.5f, y1, 0, 1, white, 0, 0, 1},
             {x1, y1, 0, 1, white, 0, 1, 1}}};
}

} // namespace

CShaderDraw::CShaderDraw() : m_quad(Quad(1024, 768))
{
    const uint32_t version = kx::graphics::CRenderer::GetPixelShaderVersion();
    // The major version sits in bits 8 to 15: 0xFFFF0300 gives 3 and passes, 0xFFFF0104 gives 1
    // and leaves shaders off.
    m_enabled = ((version >> 8) & 0xFF) >= 2;
}

CShaderDraw::~CShaderDraw() { ReleaseTargets(); }

void CShaderDraw::ReleaseTargets()
{
    // The purge below runs only if a reference was really dropped; nulling the pointers makes a
    // repeated call harmless.
    bool had = false;
    for (kx::graphics::CSurface** s : {&m_target, &m_second}) {
        if (*s) {
            (*s)->DropRef();
            had = true;
        }
        *s = nullptr;
    }
    if (had)
        kx::core::CTextureManager::Instance().RemoveUnusedSurfaces();
}

void CShaderDraw::CreateTargets(int width, int height)
{
    m_width = width;
    m_height = height;
    // The old references must go before the members are overwritten, or they could no longer be
    // dropped.
    ReleaseTargets();
    auto& textures = kx::core::CTextureManager::Instance();
    m_target = textures.CreateRenderTarget(uint16_t(width), uint16_t(height));
    m_second = textures.CreateRenderTarget(uint16_t(width), uint16_t(height));
    // These references belong to this object and are matched by the DropRef in ReleaseTargets.
    for (kx::graphics::CSurface* s : {m_target, m_second})
        if (s)
            s->AddRef();
    if (!m_target)
        KX_LOG("quest", kx::diag::LogError, "shader pass: no %dx%d render target", width, height);
    m_quad = Quad(float(width), float(height));
}

void CShaderDraw::Init(kx::graphics::CRenderer* renderer)
{
    if (m_enabled && renderer)
        CreateTargets(int(renderer->GetWidth()), int(renderer->GetHeight()));
}

bool CShaderDraw::LoadShader(const char* file)
{
    if (!file || !m_shader.LoadShader(file, Entry, Profile))
        return false;
    // The constants start as the file's initialisers say; the scripts change them from there.
    m_shader.SetDefaults();
    return true;
}

void CShaderDraw::SetShaderValue(const char* name, float value)
{
    // Values set before a shader has loaded are dropped, not kept for later.
    if (name && m_shader.GetDeviceShader())
        m_shader.SetFloat(name, value);
}

void CShaderDraw::StartSurface(kx::graphics::CRenderer* renderer)
{
    if (!m_enabled || m_active || !renderer)
        return;
    const int w = int(renderer->GetWidth()), h = int(renderer->GetHeight());
    // Rebuilds after a change of screen size, when an earlier creation failed, or when the surface
    // has no device texture.
    if (w != m_width || h != m_height || !m_target || !m_target->GetDeviceTexture())
        CreateTargets(w, h);
    if (!m_target)
        return;
    renderer->SetRenderTarget(m_target);
    const kx::misc::Vector<float> scale = renderer->GetScale();
    // The size is divided by the renderer's scale to cover the whole target: 1024 pixels at scale
    // 2 need 512 units.
    renderer->RenderFilledPoly4(kx::misc::Poly4FromRect({0, 0, float(w) / scale.X, float(h) / scale.Y}),
                                kx::graphics::Color(255, 0, 0, 0));
    // Raised only once the target is bound, so a failed start leaves the later flush without
    // effect.
    m_active = true;
}

void CShaderDraw::FlushSurface(kx::graphics::CRenderer* renderer)
{
    if (!m_enabled || !m_active || !renderer)
        return;
    m_active = false;
    renderer->DrawShaderPass(*m_target, m_shader, m_quad.data(), uint32_t(m_quad.size()));
}

void CShaderDraw::SetTargetShaderSurface(kx::graphics::CRenderer* renderer, bool keep)
{
    // Binds without clearing, unlike StartSurface.
    if (m_enabled && m_active && !keep && renderer && m_target)
        renderer->SetRenderTarget(m_target);
}

} // namespace qe
