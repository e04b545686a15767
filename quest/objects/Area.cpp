/*
 * Answers geometric questions about a closed polygon, for hit tests and for editing. The order of
 * the corners is the outline, and the index (i + 1) % n joins the last corner to the first.
 * Corners are shared objects that can be moved from outside, so position and hits are worked out
 * from them at each call and nothing is cached.
 */
#include "quest/objects/Area.h"

#include "core/misc/Geometry.h"
#include "core/misc/ScopedRenderState.h"
#include "core/misc/VectorMath.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextFormat.h"
#include "core/xml/XmlElement.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cmath>

namespace qe {

using kx::misc::Vector;

namespace {

float Distance(const Vector<float>& a, const Vector<float>& b) { return kx::misc::CalculateFloatVectorModule(a - b); }

} // namespace

CArea::CArea(const CArea& other) : CSceneObject(other)
{
    // The corners are copied too; shared ones would make dragging a corner of the copy move the
    // original.
    m_points.reserve(other.m_points.size());
    for (const CAreaPointPtrT& p : other.m_points)
        m_points.push_back(new CAreaPoint(*p));
}

// The mean of the corners, not the centroid of the surface: an extra corner on one side pulls it
// that way. Without corners it is the zero vector, which also avoids a division by zero.
Vector<float> CArea::GetPos() const
{
    if (m_points.empty())
        return {};
    Vector<float> sum;
    for (const CAreaPointPtrT& p : m_points)
        sum += p->GetPos();
    return sum / float(m_points.size());
}

// Counts where the outline crosses a horizontal line through the point, separately to the left and
// right; inside means both counts are odd. For a square from 0 to 10, the point (5, 5) has one
// crossing on each side and is inside, while (15, 5) has two on the left and none on the right.
bool CArea::IsContains(const Vector<float>& p) const
{
    const size_t n = m_points.size();
    if (n < 3)
        return false;
    const Vector<float> a(p.X - 10000, p.Y), b(p.X + 10000, p.Y);
    int left = 0, right = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector<float>& cur = m_points[i]->GetPos();
        const Vector<float>& nxt = m_points[(i + 1) % n]->GetPos();
        // Needed for the corner test below: at height 5, corners at heights 0, 5, 10 give a
        // product of -25 and count, while a tip at 0, 5, 0 gives 25 and does not.
        const Vector<float>& prev = m_points[(i + n - 1) % n]->GetPos();
        if (cur.Y == p.Y && nxt.Y == p.Y)
            continue; // an edge lying on the ray
        Vector<float> x;
        // An edge parallel to the ray never meets it.
        if (!kx::misc::GetLinesIntersect(a, b, cur, nxt, x))
            continue;
        // The intersection is that of two endless lines, so it must also lie within both segments.
        const bool crosses = kx::misc::IsBetween(x, a, b) && kx::misc::IsBetween(x, cur, nxt);
        // A crossing at an edge's end is counted once, with the next edge at its start.
        if (!((crosses && x.Y != nxt.Y) || x.Y == cur.Y))
            continue;
        // Through a corner: it counts only where the outline passes from one side of the ray to the other.
        if (x.Y == cur.Y && !((prev.Y - x.Y) * (nxt.Y - x.Y) < 0))
            continue;
        // The point lies on the outline itself, which counts as a hit whatever the other edges
        // say.
        if (x.X == p.X)
            return true;
        if (x.X < p.X)
            ++left;
        else
            ++right;
    }
    return (left & 1) && (right & 1);
}

void CArea::Draw(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    kx::misc::CScopedRenderState<kx::graphics::CRenderer> state(*renderer);
    const kx::graphics::Color yellow(255, 255, 255, 0), white(255, 255, 255, 255);
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector<float>& p = m_points[i]->GetPos();
        renderer->RenderLine(p, m_points[(i + 1) % n]->GetPos(), yellow);
        // A square of 6 units centred on the corner.
        renderer->RenderFilledPoly4(kx::misc::Poly4FromRect({p.X - 3, p.Y - 3, 6, 6}), white);
    }
}

// The position in the list decides which edge is split: with corners A, B, C, inserting after A
// splits A to B. A null or unknown predecessor puts the point first, which splits the closing edge
// C to A.
void CArea::InsertPoint(CAreaPointPtrT point, CAreaPoint* after)
{
    auto it = std::find_if(m_points.begin(), m_points.end(), [&](const CAreaPointPtrT& p) { return p.get() == after; });
    if (!after || it == m_points.end())
        m_points.insert(m_points.begin(), std::move(point));
    else
        m_points.insert(it + 1, std::move(point));
}

void CArea::RemovePoint(CAreaPoint* point)
{
    // Only this list's reference is dropped, so a corner still held by the editor lives on; an
    // unknown one changes nothing.
    auto it = std::find_if(m_points.begin(), m_points.end(), [&](const CAreaPointPtrT& p) { return p.get() == point; });
    if (it != m_points.end())
        m_points.erase(it);
}

// Measures to the corners only; a point close to the middle of a long edge is not near.
bool CArea::PointIsNearToContour(const Vector<float>& p) const
{
    return std::any_of(m_points.begin(), m_points.end(),
                       [&](const CAreaPointPtrT& c) { return Distance(p, c->GetPos()) < NearDistance; });
}

std::pair<bool, CAreaPoint*> CArea::GetNearestPoint(const Vector<float>& p) const
{
    CAreaPoint* candidate = nullptr;
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        CAreaPoint* cur = m_points[i].get();
        if (Distance(p, cur->GetPos()) < NearDistance)
            return {false, cur};
        // An edge found before is only taken once the corner after it is known not to be near.
        if (candidate)
            return {true, candidate};
        const Vector<float>& c = cur->GetPos();
        const Vector<float>& q = m_points[(i + 1) % n]->GetPos();
        // The foot of the perpendicular can fall outside the edge, where it is at least an edge
        // length from the far end. On an edge from 0 to 10, a foot at 12 fails with distance 12,
        // and one at 4 passes with 4 and 6.
        const Vector<float> f = kx::misc::GetOrthogonalPos(c, q, p);
        const float edge = Distance(q, c);
        if (Distance(f, c) < edge && Distance(f, q) < edge && Distance(p, f) < NearDistance)
            candidate = cur;
    }
    return {false, nullptr};
}

bool CArea::GetNearestPointOnBorder(const Vector<float>& p, Vector<float>& out) const
{
    // Negative means nothing found yet, so the first corner is always taken; the result is false,
    // with out untouched, only for an area without corners.
    float best = -1;
    bool found = false;
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector<float>& cur = m_points[i]->GetPos();
        const Vector<float>& nxt = m_points[(i + 1) % n]->GetPos();
        const float d = Distance(p, cur);
        if (best < 0 || d < best) {
            best = d;
            out = cur;
            found = true;
        }
        // An edge replaces the corner found so far only if its foot lies on the edge and is
        // strictly closer.
        const Vector<float> f = kx::misc::GetOrthogonalPos(cur, nxt, p);
        const float df = Distance(p, f);
        if (!kx::misc::IsBetween(f, cur, nxt) || !(best < 0 || df < best))
            continue;
        // Truncation goes towards zero: 7.8 becomes 7 and -7.8 becomes -7.
        const Vector<float> fi(std::trunc(f.X), std::trunc(f.Y));
        if (IsContains(fi)) {
            out = fi;
            // Later candidates are compared with the distance to the exact foot, not to the
            // rounded point handed out.
            best = df;
            found = true;
            continue;
        }
        // The foot rounded onto the grid may fall just outside: a neighbour three units away that lies inside.
        bool placed = false;
        // The first neighbour inside wins: for (100, 50) the tries begin (97, 47), (97, 50), (97,
        // 53). If none is inside, the edge is passed over and the earlier result stands.
        for (int dx = -1; dx <= 1 && !placed; ++dx)
            for (int dy = -1; dy <= 1 && !placed; ++dy) {
                const Vector<float> q(fi.X + 3.0f * float(dx), fi.Y + 3.0f * float(dy));
                if ((dx || dy) && IsContains(q)) {
                    out = q;
                    best = df;
                    found = placed = true;
                }
            }
    }
    return found;
}

// Among the crossings of segment a-b with the outline, picks the one nearest to ref, which need
// not be the one nearest to a. Without a crossing, out is left alone.
bool CArea::GetNearestIntersect(const Vector<float>& a, const Vector<float>& b, const Vector<float>& ref,
                                Vector<float>& out) const
{
    bool found = false;
    float best = 0;
    const size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        Vector<float> x;
        if (!kx::misc::GetSegmentsIntersect(a, b, m_points[i]->GetPos(), m_points[(i + 1) % n]->GetPos(), x))
            continue;
        const float d = Distance(x, ref);
        if (!found || d < best) {
            best = d;
            out = x;
            found = true;
        }
    }
    return found;
}

void CArea::Save(kx::misc::CXmlElement& parent, bool stateOnly)
{
    kx::misc::CXmlElement element(parent, "area");
    CBaseSceneObject::Save(element, stateOnly);
    // The corners are not part of the state, so a state save ends here.
    if (stateOnly)
        return;
    for (const CAreaPointPtrT& p : m_points) {
        kx::misc::CXmlElement point(element, "point");
        point.Attr("offset", kx::misc::VectorToString(p->GetPos()));
    }
}

void CArea::Load(const kx::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    CBaseSceneObject::Load(group, stateOnly);
    // Leaves before the clear below, so a state load keeps the present corners.
    if (stateOnly)
        return;
    // A repeated full load replaces the outline instead of adding to it.
    m_points.clear();
    for (const kx::core::CSettingsGroup* child = group->GetChildRef("point", true); child;
         child = child->GetNextSiblingRef())
        if (child->GetId().view() == "point")
            m_points.push_back(new CAreaPoint(kx::core::GetSettingVector(*child, "offset")));
    UpdatePosition();
}

} // namespace qe
