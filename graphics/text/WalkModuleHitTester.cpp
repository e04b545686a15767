/*
 * Finds the character under a point during the walk; outside exact mode it also remembers the
 * nearest one on the lines whose band holds the point.
 */
#include "graphics/text/WalkModuleHitTester.h"

#include "graphics/text/Font.h"

#include <algorithm>
#include <cstdint>

namespace kx::graphics {

void WalkModuleHitTester::Set(const misc::Vector<int>* point, bool exact, int* index, bool* leftHalf, bool* upperHalf)
{
    m_point = point;
    m_exact = exact;
    m_index = index;
    m_leftHalf = leftHalf;
    m_upperHalf = upperHalf;
    m_bestDistance = 1000000;
}

// The false result stops the walk for a point inside a character; OnChar ignores it for a merely
// nearest candidate.
bool WalkModuleHitTester::Hit(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c, int half)
{
    *m_index = int(c.index);
    *m_leftHalf = m_point->X < int64_t(c.x) + half;
    *m_upperHalf = float(c.y) + params.lineHeight / 2 > float(m_point->Y);
    return false;
}

bool WalkModuleHitTester::OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c)
{
    const int advance = c.glyph->advance;
    const int half = advance / 2;
    const misc::Vector<int>& p = *m_point;
    const bool inBand = float(c.y) <= float(p.Y) && float(p.Y) <= float(c.y) + params.lineHeight;
    if (!inBand)
        return true;
    // Both edges count, so a point on the border of two characters goes to the earlier one, which
    // stops the walk.
    if (c.x <= p.X && p.X <= int64_t(c.x) + advance)
        return Hit(params, c, half);
    if (m_exact)
        return true;
    const int64_t offset = int64_t(p.X) - (int64_t(c.x) + half);
    const uint32_t distance = uint32_t(std::min<int64_t>(offset < 0 ? -offset : offset, UINT32_MAX));
    // A tie keeps the earlier character.
    if (distance < m_bestDistance) {
        m_bestDistance = distance;
        Hit(params, c, half);
    }
    return true;
}

} // namespace kx::graphics
