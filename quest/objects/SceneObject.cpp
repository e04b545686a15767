#include "quest/objects/SceneObject.h"

namespace qe {

bool CSceneObject::IsContains(const kx::misc::Vector<float>& point) const
{
    // Outside the circle around the rectangle the point cannot be inside it, and the rectangle need not be turned.
    const kx::misc::Vector<float> pos = GetPos(), size = GetSize();
    const float dx = point.X - pos.X, dy = point.Y - pos.Y;
    if (4 * (dx * dx + dy * dy) > size.X * size.X + size.Y * size.Y)
        return false;
    return GetPoly().IsContains(point.X, point.Y);
}

} // namespace qe
