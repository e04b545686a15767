#pragma once
// Plane geometry of the transformation frame: turns about a point, handle index wrapping, a location from a
// quadrilateral, and the resize step that maps a drag of one resize point to the frame's new contour.

#include "core/misc/Location.h"
#include "core/misc/VectorMath.h"

namespace kx::gui {

inline float Len(const misc::Vector<float>& v) { return misc::CalculateFloatVectorModule(v); }

// acos of a value kept within [-1, 1], so rounding never gives a NaN.
float SafeAcos(float cosine);
// p turned by angle (radians, y down) about c.
misc::Vector<float> RotateAbout(const misc::Vector<float>& p, float angle, const misc::Vector<float>& c);
// The same turn as a row-vector matrix.
misc::FloatMatrix MatrixRotationAbout(float angle, const misc::Vector<float>& c);
// i + d wrapped once into 0 .. n - 1.
int WrapIndex(int i, int d, int n);
// Pos at the crossing of the diagonals, the corners relative to it, no rotation.
misc::Location LocationFromPoly(const misc::Poly<4>& poly);

// The contour after resize point `handle` (2k: corner k; 2k+1: middle of the edge from corner k) moved by
// `delta` in contour space, from the saved contour, under the modifier keys and transform flags of the frame.
// False when the result would fold the quadrilateral, or the saved corners lie on one point or one line.
bool ResizeContour(const misc::Poly<4>& saved, int handle, const misc::Vector<float>& delta, int modifiers,
                   int transformFlags, misc::Poly<4>& out);

} // namespace kx::gui
