/*
 * Grows the caller's size to hold each line walked; nothing here resets it, so its starting value
 * takes part in the maximum.
 */
#include "graphics/text/WalkModuleTextSizeCalculator.h"

#include <algorithm>
#include <cstdint>

namespace kx::graphics {

bool WalkModuleTextSizeCalculator::OnLineLayout(const CTextRender::WalkParams& params, uint32_t, int32_t y, int32_t,
                                                int32_t width)
{
    m_size->X = std::max(m_size->X, width);
    // Clamped as a double first, because converting an out-of-range value to int is undefined.
    const double bottom = std::clamp(double(y) + params.lineHeight, double(INT32_MIN), double(INT32_MAX));
    m_size->Y = std::max(m_size->Y, int(bottom));
    return true;
}

} // namespace kx::graphics
