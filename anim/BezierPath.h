#pragma once
// A chain of cubic Bezier segments through nodes given relative to a quadrilateral (its Location): (0, 0) is the
// contour's first corner and (1, 1) its third. Each segment is sampled in 16 pieces with cumulative lengths, which
// map a parameter 0..1 along the whole path to a point and a point back to the nearest parameter.

#include "core/misc/Color.h"
#include "core/misc/Location.h"

#include <array>
#include <cstddef>
#include <vector>

namespace kx::graphics {
class CRenderer;
}

namespace kx::misc::anim {

class CBezierPath {
public:
    static constexpr int Pieces = 16;

    struct Node {
        Vector<float> control1; // leaves the anchor towards the next node
        Vector<float> control2; // reaches the anchor from the previous node
        Vector<float> anchor;
    };

    CBezierPath();
    CBezierPath(const CBezierPath& other);
    CBezierPath& operator=(const CBezierPath& other);

    // Ignored when the anchor lies outside 0..1 on either axis.
    void AddNode(const Node& node);
    void SetClosed(bool closed);
    bool IsClosed() const { return m_closed; }
    // The world point at k (clamped to 0..1) of the path's length; (-1, -1) without segments.
    Vector<float> PointAt(float k) const;
    // The parameter of the path point nearest to q; offset receives that point minus q (unchanged without segments).
    float NearestParameter(const Vector<float>& q, Vector<float>& offset) const;
    const Location& GetLocation() const { return m_location; }
    void SetLocation(const Location& location) { m_location = location; }
    Location& EditLocation() { return m_location; }
    void Draw(graphics::CRenderer* renderer, const graphics::Color& color) const;
    // Re-expresses the nodes relative to their bounds and makes the bounds the location.
    void Refit();
    Rect<float> GetBounds() const;

    float GetLength() const { return m_length; }
    size_t GetNodeCount() const { return m_nodes.size(); }
    size_t GetSegmentCount() const { return m_segments.size(); }
    const Node& GetNode(size_t i) const { return m_nodes[i]; }

private:
    struct Segment {
        size_t from;
        size_t to;
        std::array<Vector<float>, Pieces - 1> samples; // relative, at t = 1/16 .. 15/16
        std::array<float, Pieces> lengths;             // cumulative, world units
    };

    Vector<float> World(const Vector<float>& p) const { return m_location.GetAbsPos(p); }
    // Sample j of a segment in world coordinates: 0 the from anchor, 16 the to anchor.
    Vector<float> Sample(const Segment& s, int j) const;
    Vector<float> CurvePoint(const Segment& s, float t) const;
    void ComputeSegment(Segment& s) const;
    void AppendSegment(size_t from, size_t to);
    void UpdateLength();

    std::vector<Node> m_nodes;
    std::vector<Segment> m_segments;
    bool m_closed = true;
    float m_length = 0;
    Location m_location;
};

} // namespace kx::misc::anim
