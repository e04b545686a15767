/*
 * Merges neighbouring selected characters into one pending rectangle, which OnChar starts or
 * widens; Flush draws it once an unselected character, a new line or the end of the walk breaks
 * the run.
 */
#include "graphics/text/WalkModuleSelectionRender.h"

#include "core/misc/Poly.h"
#include "graphics/Renderer.h"
#include "graphics/text/FontImage.h"

namespace kx::graphics {

bool WalkModuleSelectionRender::OnBegin(const CTextRender::WalkParams&)
{
    m_pending = false;
    return true;
}

bool WalkModuleSelectionRender::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t, int32_t, int32_t)
{
    Flush(params);
    return true;
}

bool WalkModuleSelectionRender::OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c)
{
    const int32_t index = int32_t(c.index);
    // Both ends are inclusive: with a start of 2 and an end of 4, characters 2, 3 and 4 are
    // highlighted.
    if (index < params.selectionStart || index > params.selectionEnd) {
        Flush(params);
        return true;
    }
    const float x = float(int64_t(params.rect->X) + c.x);
    if (m_pending) {
        // Measured from the run's left edge rather than summed from advances, so gaps between
        // glyphs are covered too.
        m_rect.Width = x + float(c.glyph->advance) - m_rect.X;
    } else {
        m_rect = misc::Rect<float>(x, float(int64_t(params.rect->Y) + c.y), float(c.glyph->advance), params.lineHeight);
        m_pending = true;
    }
    return true;
}

bool WalkModuleSelectionRender::OnEnd(const CTextRender::WalkParams& params)
{
    Flush(params);
    return true;
}

void WalkModuleSelectionRender::Flush(const CTextRender::WalkParams& params)
{
    if (!m_pending)
        return;
    m_pending = false;
    m_renderer->RenderFilledPoly4(misc::Poly4FromRect(m_rect), *params.selectionColor);
}

} // namespace kx::graphics
