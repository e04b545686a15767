#pragma once
// A full-screen pixel-shader pass for the scripts: between StartSurface and FlushSurface everything drawn goes into
// an off-screen target the size of the screen, which FlushSurface then draws onto the back buffer through an HLSL
// pixel shader with float constants set by name. Does nothing where the device has no pixel shader 2.0.

#include "graphics/device/PixelShader.h"
#include "platform/DeviceTypes.h"

#include <array>

namespace kx::graphics {
class CRenderer;
class CSurface;
} // namespace kx::graphics

namespace qe {

class CShaderDraw {
public:
    static constexpr const char* Entry = "ps_main";
    static constexpr const char* Profile = "ps_2_0";

    CShaderDraw();
    ~CShaderDraw();
    CShaderDraw(const CShaderDraw&) = delete;
    CShaderDraw& operator=(const CShaderDraw&) = delete;

    // The targets at the renderer's size.
    void Init(kx::graphics::CRenderer* renderer);
    bool LoadShader(const char* file);
    void SetShaderValue(const char* name, float value);
    void StartSurface(kx::graphics::CRenderer* renderer);
    void FlushSurface(kx::graphics::CRenderer* renderer);
    // Back into the target after something else took the render target away; keep leaves it as it is.
    void SetTargetShaderSurface(kx::graphics::CRenderer* renderer, bool keep);
    bool IsShadersEnabled() const { return m_enabled; }
    bool IsActive() const { return m_active; }
    kx::graphics::CSurface* GetTarget() const { return m_target; }
    const std::array<kx::platform::ScreenVertex, 6>& GetQuad() const { return m_quad; }

private:
    void CreateTargets(int width, int height);
    void ReleaseTargets();

    kx::graphics::CSurface* m_target = nullptr;
    kx::graphics::CSurface* m_second = nullptr;
    kx::graphics::CPixelShader m_shader;
    bool m_active = false;
    bool m_enabled = false;
    int m_width = 0;
    int m_height = 0;
    // Two triangles over the target, in the device's pixel-centre convention.
    std::array<kx::platform::ScreenVertex, 6> m_quad;
};

} // namespace qe
