/*
 * Hit-tests a point against the outline that GetPoly returns for the object.
 */
#include "quest/SceneObject.h"

namespace qe {

bool CSceneObject::IsContains(const kx::misc::Vector<float>& point) const
{
    return GetPoly().IsContains(point.X, point.Y);
}

} // namespace qe
