#include "graphics/text/WalkModuleCharPosCalculator.h"

#include "graphics/text/Font.h"

namespace kx::graphics {

bool WalkModuleCharPosCalculator::OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c)
{
    // The box is as high as the glyphs, not the line.
    *m_result = misc::Rect<int>(ClampToInt(int64_t(params.rect->X) + c.x), ClampToInt(int64_t(params.rect->Y) + c.y),
                                c.glyph->advance, params.font->PixHeight);
    return c.index < m_target;
}

} // namespace kx::graphics
