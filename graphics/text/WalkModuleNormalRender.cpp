/*
 * Turns the walked characters into textured quads, collects them in a list and sends the list to
 * the batcher when the walk ends. The list belongs either to a scratch entry or, after a FindKept
 * miss, to a kept entry that a later draw of the same text can reuse through DrawKept. m_filling
 * names the entry in use: FindKept points it at a kept one, and OnEnd or DrawKept sets it back to
 * the scratch. Quads hold untransformed positions and a selected mark but no colours, so colour,
 * matrix and clip region may change between draws.
 */
#include "graphics/text/WalkModuleNormalRender.h"

#include "core/misc/Poly.h"
#include "graphics/ColorOps.h"
#include "graphics/Renderer.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/RenderStateStack.h"
#include "graphics/text/Font.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"

namespace kx::graphics {

// A new input to the stored quads must be added both here and in MakeKey, or an old layout would
// be drawn for it. The selection bounds count because each quad records whether it is selected.
bool WalkModuleNormalRender::Key::operator==(const Key& other) const
{
    return font == other.font && image == other.image && generation == other.generation &&
           std::equal(std::begin(metrics), std::end(metrics), std::begin(other.metrics)) && rect.X == other.rect.X &&
           rect.Y == other.rect.Y && rect.Width == other.rect.Width && rect.Height == other.rect.Height &&
           flags == other.flags && selectionStart == other.selectionStart && selectionEnd == other.selectionEnd &&
           text == other.text;
}

void WalkModuleNormalRender::Set(CDeviceBatcher* batcher, CRenderStateStack* states, CRenderer* renderer)
{
    m_batcher = batcher;
    m_states = states;
    m_renderer = renderer;
}

void WalkModuleNormalRender::MakeKey(const CTextRender::WalkParams& params, Key& key)
{
    const CFont& font = *params.font;
    key.font = &font;
    key.image = font.image;
    key.generation = font.generation;
    const int32_t metrics[6] = {font.PixHeight,   font.LineSpacing, font.SymbolGap,
                                font.PaddingLeft, font.PaddingTop,  font.PaddingBottom};
    std::copy(std::begin(metrics), std::end(metrics), key.metrics);
    key.rect = *params.rect;
    key.flags = params.flags;
    key.selectionStart = params.selectionStart;
    key.selectionEnd = params.selectionEnd;
    key.text.assign(params.text, params.length);
}

// After a hit DrawKept must follow, after a miss a walk. A miss takes an invalid entry if there is
// one, otherwise the least recently used: among valid entries last used at 7, 4 and 9, the second
// is replaced.
bool WalkModuleNormalRender::FindKept(const CTextRender::WalkParams& params)
{
    MakeKey(params, m_probe);
    ++m_uses;
    Entry* oldest = &m_kept[0];
    for (Entry& entry : m_kept) {
        if (entry.valid && entry.key == m_probe) {
            entry.lastUse = m_uses;
            m_filling = &entry;
            return true;
        }
        if (!entry.valid || (oldest->valid && entry.lastUse < oldest->lastUse))
            oldest = &entry;
    }
    // Swapping saves a copy of the text, and the next MakeKey overwrites the probe. The entry
    // stays invalid until OnEnd, as its quads still belong to the old key.
    std::swap(oldest->key, m_probe);
    oldest->lastUse = m_uses;
    oldest->valid = false;
    m_filling = oldest;
    return false;
}

// Worked out anew at each draw, since none of it is stored with the quads. Without a font texture
// m_texture stays null and Draw pushes nothing.
void WalkModuleNormalRender::Colors(const CTextRender::WalkParams& params)
{
    const Color& current = m_states->GetColor();
    const Color& fontColor = params.font->color;
    m_normalColor = PackColor((*params.textColor * current) * fontColor);
    m_selectedColor = PackColor((*params.selectedTextColor * current) * fontColor);
    m_texture = nullptr;
    if (CTexture* texture = params.font->Texture)
        if (CSurface* surface = texture->GetSurface())
            m_texture = surface->GetDeviceTexture();
}

void WalkModuleNormalRender::DrawKept(const CTextRender::WalkParams& params)
{
    Colors(params);
    Draw(params, m_filling->quads);
    m_filling = &m_scratch;
}

bool WalkModuleNormalRender::OnBegin(const CTextRender::WalkParams& params)
{
    m_filling->quads.clear();
    // At most one quad comes from each code unit, so the list does not have to grow during the
    // walk.
    if (m_filling->quads.capacity() < params.length)
        m_filling->quads.reserve(params.length);
    Colors(params);
    return true;
}

bool WalkModuleNormalRender::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t y, int32_t x,
                                          int32_t width)
{
    // Drawn during the walk while the glyphs wait for OnEnd, so the band is issued before the text
    // that lies over it.
    if (PackColor(*params.lineBackground) != 0) {
        const misc::Rect<float> band(float(int64_t(params.rect->X) + x), float(int64_t(params.rect->Y) + y),
                                     float(width), params.lineHeight);
        m_renderer->RenderFilledPoly4(misc::Poly4FromRect(band), *params.lineBackground);
    }
    return true;
}

bool WalkModuleNormalRender::OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c)
{
    // Signed to compare with the selection bounds, which are both included: 2 and 4 mark units 2,
    // 3 and 4.
    const int32_t index = int32_t(c.index);
    const FontGlyph& g = *c.glyph;
    // Positions convert as signed: strong negative kerning at a line start puts a glyph left of the box.
    const float x0 = float(int64_t(params.rect->X) + c.x - params.font->PaddingLeft);
    const float y0 = float(int64_t(params.rect->Y) + c.y);
    m_filling->quads.push_back({x0, y0, x0 + float(g.width), y0 + params.lineHeight, g.left, g.top, g.right, g.bottom,
                                params.selectionStart <= index && index <= params.selectionEnd});
    return true;
}

bool WalkModuleNormalRender::OnEnd(const CTextRender::WalkParams& params)
{
    // The scratch entry never becomes valid. A kept one is complete here, because it is filled
    // only when this module walks alone, and none of its steps stops a walk.
    m_filling->valid = m_filling != &m_scratch;
    Draw(params, m_filling->quads);
    m_filling = &m_scratch;
    return true;
}

void WalkModuleNormalRender::Draw(const CTextRender::WalkParams&, const std::vector<GlyphQuad>& quads)
{
    m_batcher->SetBlendMode(m_states->GetBlendMode());
    if (!m_texture || quads.empty())
        return;
    m_batcher->SetStageTexture(0, m_texture);
    using Vertex = platform::ScreenVertex;
    if (const misc::ConvexPoly* clip = m_states->GetClipRegion(); clip) {
        // Each quad cut to the clip region on its own, as any other drawing is.
        Vertex quad[CRenderStateStack::kMaxVertices];
        for (const GlyphQuad& q : quads) {
            const uint32_t color = q.selected ? m_selectedColor : m_normalColor;
            quad[0] = {q.x0, q.y0, 0, 1, color, 0, q.left, q.top};
            quad[1] = {q.x1, q.y0, 0, 1, color, 0, q.right, q.top};
            quad[2] = {q.x0, q.y1, 0, 1, color, 0, q.left, q.bottom};
            quad[3] = quad[2];
            quad[4] = quad[1];
            quad[5] = {q.x1, q.y1, 0, 1, color, 0, q.right, q.bottom};
            int count = 6;
            // Clipping rewrites both the buffer and the count, so the buffer has room for
            // kMaxVertices rather than 6; with fewer than 3 vertices left there is no triangle to
            // draw.
            m_states->TransformAndClip(quad, count);
            if (count >= 3)
                m_batcher->PushScreenVertices(platform::PrimitiveType::TriangleList, quad, uint32_t(count));
        }
        return;
    }
    // Without a clip region every quad stays whole: its four corners are transformed (to back-buffer pixels, half a
    // pixel up-left as TransformAndClip places them) and the whole text goes to the batcher in one push.
    const misc::FloatMatrix m = m_states->GetMatrix() * m_states->GetScreenTransform();
    // Two triangles to a quad, sharing the top-right and bottom-left corners: 10 glyphs make 60
    // vertices.
    m_vertices.resize(quads.size() * 6);
    Vertex* v = m_vertices.data();
    const auto corner = [&m](float x, float y, uint32_t color, float u, float w) {
        const misc::Vector<float> p = m.TransformPoint({x, y});
        return Vertex{p.X - 0.5f, p.Y - 0.5f, 0, 1, color, 0, u, w};
    };
    for (const GlyphQuad& q : quads) {
        const uint32_t color = q.selected ? m_selectedColor : m_normalColor;
        v[0] = corner(q.x0, q.y0, color, q.left, q.top);
        v[1] = corner(q.x1, q.y0, color, q.right, q.top);
        v[2] = corner(q.x0, q.y1, color, q.left, q.bottom);
        v[3] = v[2];
        v[4] = v[1];
        v[5] = corner(q.x1, q.y1, color, q.right, q.bottom);
        v += 6;
    }
    m_batcher->PushScreenVertices(platform::PrimitiveType::TriangleList, m_vertices.data(),
                                  uint32_t(m_vertices.size()));
}

} // namespace kx::graphics
