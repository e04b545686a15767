#pragma once
// An invisible clickable region of a scene: a closed polygon of corner points, hit by a two-sided ray test.
// The editor queries and draws its outline.

#include "quest/objects/AreaPoint.h"
#include "quest/objects/SceneObject.h"

#include <utility>
#include <vector>

namespace qe {

class CArea : public CSceneObject {
public:
    using Points = std::vector<CAreaPointPtrT>;
    // Corners nearer than this to the pointer are grabbed by the editor.
    static constexpr float NearDistance = 6.0f;

    CArea() = default;
    CArea(const CArea& other);

    kx::misc::Vector<float> GetPos() const override;
    void Draw(kx::graphics::CRenderer* renderer) const override;
    bool IsContains(const kx::misc::Vector<float>& point) const override;
    void Save(kx::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(const kx::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() const override { return new CArea(*this); }

    void InsertPoint(CAreaPointPtrT point, CAreaPoint* after);
    void RemovePoint(CAreaPoint* point);
    unsigned EnumPoints() const { return unsigned(m_points.size()); }
    const Points& GetPoints() const { return m_points; }
    void UpdatePosition() {}
    bool PointIsNearToContour(const kx::misc::Vector<float>& p) const;
    // (false, corner) for a corner to drag, (true, first point of the edge) for an edge to split, (false, null).
    std::pair<bool, CAreaPoint*> GetNearestPoint(const kx::misc::Vector<float>& p) const;
    bool GetNearestPointOnBorder(const kx::misc::Vector<float>& p, kx::misc::Vector<float>& out) const;
    bool GetNearestIntersect(const kx::misc::Vector<float>& a, const kx::misc::Vector<float>& b,
                             const kx::misc::Vector<float>& ref, kx::misc::Vector<float>& out) const;

private:
    Points m_points;
};

using CAreaPtrT = boost::intrusive_ptr<CArea>;

} // namespace qe
