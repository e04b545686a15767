/*
 * Rebuilds a clip's curve from its declaration and leaves drawing and distance queries to the
 * Bezier geometry, which also holds the object's location.
 */
#include "anim/PathObject.h"

#include "core/misc/VectorMath.h"

namespace kx::misc::anim {

void CPathObject::Draw(graphics::CRenderer* renderer) const
{
    if (IsVisible())
        m_geometry.Draw(renderer, graphics::Color(255, 255, 255, 0));
}

bool CPathObject::IsContains(const Vector<float>& point) const
{
    Vector<float> offset(0, 0);
    if (m_geometry.GetSegmentCount() == 0)
        return false;
    m_geometry.NearestParameter(point, offset);
    // Squared distance against 3 squared, which spares the square root.
    return ModSqr(offset) <= 9.0f;
}

void CPathObject::Load(const ClipObjectBase* declaration, const LoadPathHelper& paths)
{
    // Emptied first, so a repeated load does not append its nodes to the old ones.
    m_geometry = CBezierPath();
    CClipObject::Load(declaration, paths);
    if (!declaration || declaration->kind != KindPath)
        return;
    const auto& extension = declaration->ExtensionAs<PathExtension>();
    m_geometry.SetClosed(extension.closed != 0);
    const PathPoint* points = extension.Points();
    for (int i = 0; i < extension.count; ++i)
        m_geometry.AddNode({points[i].control1, points[i].control2, points[i].anchor});
}

} // namespace kx::misc::anim
