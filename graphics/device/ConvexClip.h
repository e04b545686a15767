#pragma once
// Clipping of convex polygons and segments against a convex clip region (back-buffer pixels).

#include "graphics/device/ConvexPoly.h"

namespace kx::graphics {

// Orientation of a polygon from its first three points: 1, -1, or 0 when they are (nearly) collinear.
int PolyOrientation(const misc::ConvexPoly& poly);

// The part of `subject` inside the convex `clip`. Fewer than 3 points in the result means nothing is left.
misc::ConvexPoly IntersectConvex(const misc::ConvexPoly& clip, const misc::ConvexPoly& subject);

// Clips the segment a-b to the convex region; false when nothing of it is inside. On success a and b are moved
// to the ends of the inside part and ta, tb tell where those ends lie on the whole segment (0 at a, 1 at b).
bool ClipSegment(const misc::ConvexPoly& clip, misc::Vector<float>& a, misc::Vector<float>& b, float& ta, float& tb);

} // namespace kx::graphics
