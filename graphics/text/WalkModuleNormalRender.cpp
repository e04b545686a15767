#include "graphics/text/WalkModuleNormalRender.h"

#include "core/misc/Poly.h"
#include "graphics/ColorOps.h"
#include "graphics/Renderer.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/RenderStateStack.h"
#include "graphics/text/Font.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"

#include <cstring>

namespace kx::graphics {

void WalkModuleNormalRender::Set(CDeviceBatcher* batcher, CRenderStateStack* states, CRenderer* renderer)
{
    m_batcher = batcher;
    m_states = states;
    m_renderer = renderer;
}

bool WalkModuleNormalRender::OnBegin(const CTextRender::WalkParams& params)
{
    m_vertices.clear();
    const Color& current = m_states->GetColor();
    const Color& fontColor = params.font->color;
    m_normalColor = PackColor((*params.textColor * current) * fontColor);
    m_selectedColor = PackColor((*params.selectedTextColor * current) * fontColor);
    m_texture = nullptr;
    if (CTexture* texture = params.font->Texture)
        if (CSurface* surface = texture->GetSurface())
            m_texture = surface->GetDeviceTexture();
    return true;
}

bool WalkModuleNormalRender::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t y, int32_t x,
                                          int32_t width)
{
    if (PackColor(*params.lineBackground) != 0) {
        const misc::Rect<float> band(float(int64_t(params.rect->X) + x), float(int64_t(params.rect->Y) + y),
                                     float(width), params.lineHeight);
        m_renderer->RenderFilledPoly4(misc::Poly4FromRect(band), *params.lineBackground);
    }
    return true;
}

bool WalkModuleNormalRender::OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c)
{
    if (!m_texture)
        return true;
    const int32_t index = int32_t(c.index);
    const uint32_t color =
        params.selectionStart <= index && index <= params.selectionEnd ? m_selectedColor : m_normalColor;
    const FontGlyph& g = *c.glyph;
    // Positions convert as signed: strong negative kerning at a line start puts a glyph left of the box.
    const float x0 = float(int64_t(params.rect->X) + c.x - params.font->PaddingLeft);
    const float y0 = float(int64_t(params.rect->Y) + c.y);
    const float x1 = x0 + float(g.width), y1 = y0 + params.lineHeight;
    if (m_vertices.capacity() < size_t(params.length) * 6)
        m_vertices.reserve(size_t(params.length) * 6);
    m_vertices.push_back({x0, y0, 0, 1, color, 0, g.left, g.top});
    m_vertices.push_back({x1, y0, 0, 1, color, 0, g.right, g.top});
    m_vertices.push_back({x0, y1, 0, 1, color, 0, g.left, g.bottom});
    m_vertices.push_back({x0, y1, 0, 1, color, 0, g.left, g.bottom});
    m_vertices.push_back({x1, y0, 0, 1, color, 0, g.right, g.top});
    m_vertices.push_back({x1, y1, 0, 1, color, 0, g.right, g.bottom});
    return true;
}

bool WalkModuleNormalRender::OnEnd(const CTextRender::WalkParams&)
{
    m_batcher->SetBlendMode(m_states->GetBlendMode());
    platform::ScreenVertex quad[CRenderStateStack::kMaxVertices];
    for (size_t i = 0; i + 6 <= m_vertices.size(); i += 6) {
        std::memcpy(quad, &m_vertices[i], 6 * sizeof(platform::ScreenVertex));
        int count = 6;
        m_states->TransformAndClip(quad, count);
        if (count < 3)
            continue;
        m_batcher->SetStageTexture(0, m_texture);
        m_batcher->PushScreenVertices(platform::PrimitiveType::TriangleList, quad, uint32_t(count));
    }
    return true;
}

} // namespace kx::graphics
