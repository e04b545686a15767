#include "graphics/text/WalkModuleCharPosCalculator.h"

#include "graphics/text/Font.h"

namespace kx::graphics {

bool WalkModuleCharPosCalculator::OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c)
{
    // The box is as high as the glyphs, not the line.
    *m_result = misc::Rect<int>(params.rect->X + c.x, params.rect->Y + c.y, c.glyph->advance, params.font->PixHeight);
    return c.index < m_target;
}

} // namespace kx::graphics
