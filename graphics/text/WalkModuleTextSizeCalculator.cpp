#include "graphics/text/WalkModuleTextSizeCalculator.h"

#include <algorithm>

namespace kx::graphics {

bool WalkModuleTextSizeCalculator::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t y, int32_t,
                                                int32_t width)
{
    m_size->X = std::max(m_size->X, width);
    m_size->Y = std::max(m_size->Y, int(float(y) + params.lineHeight));
    return true;
}

} // namespace kx::graphics
