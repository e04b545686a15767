/*
 * Draws the underline during line layout, exactly as wide as the line and 8 below its baseline.
 */
#include "graphics/text/WalkModuleUnderlineRender.h"

#include "graphics/Renderer.h"
#include "graphics/text/Font.h"

namespace kx::graphics {

bool WalkModuleUnderlineRender::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t y, int32_t x,
                                             int32_t width)
{
    const float left = float(int64_t(params.rect->X) + x);
    // Summed in 64 bits, so large coordinates do not overflow int before becoming float.
    const float at = float(int64_t(params.rect->Y) + y + params.font->Baseline + 8);
    m_renderer->RenderLine({left, at}, {left + float(width), at}, *params.textColor);
    return true;
}

} // namespace kx::graphics
