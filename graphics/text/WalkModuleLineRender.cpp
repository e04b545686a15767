/*
 * Draws one straight stroke per line of text as soon as the line's start and width are known.
 */
#include "graphics/text/WalkModuleLineRender.h"

#include "graphics/Renderer.h"
#include "graphics/text/Font.h"

namespace kx::graphics {

bool WalkModuleLineRender::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t y, int32_t x,
                                        int32_t width)
{
    const int64_t baseline = params.font->Baseline;
    const bool underline = m_kind == Kind::Underline;
    // Below the baseline; the third truncates toward zero.
    const int64_t offset = underline ? 8 : baseline / 3;
    const int64_t overshoot = underline ? 0 : 30;
    const float left = float(int64_t(params.rect->X) + x);
    // With Baseline 20 the underline runs at y + 28 and the strikethrough at y + 26, since 20 / 3
    // gives 6.
    const float at = float(int64_t(params.rect->Y) + y + baseline + offset);
    m_renderer->RenderLine({left, at}, {left + float(int64_t(width) + overshoot), at}, *params.textColor);
    return true;
}

} // namespace kx::graphics
