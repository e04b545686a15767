/*
 * Draws the stroke as the walk lays out each line, placed by the box's corner, the line's offset
 * and the font's baseline value.
 */
#include "graphics/text/WalkModuleStrikethroughRender.h"

#include "graphics/Renderer.h"
#include "graphics/text/Font.h"

namespace kx::graphics {

bool WalkModuleStrikethroughRender::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t y, int32_t x,
                                                 int32_t width)
{
    // The division is whole-numbered: a baseline of 20 adds 20 + 6 = 26 to the line's y.
    const int64_t b = params.font->Baseline;
    const float left = float(int64_t(params.rect->X) + x);
    const float at = float(int64_t(params.rect->Y) + y + b + b / 3);
    m_renderer->RenderLine({left, at}, {left + float(int64_t(width) + 30), at}, *params.textColor);
    return true;
}

} // namespace kx::graphics
