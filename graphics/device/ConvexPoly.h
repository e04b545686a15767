#pragma once
// A convex polygon of at most 12 points: the shape of a clip region and the work buffer of the clipper.

#include "core/misc/Vector.h"

namespace kx::misc {

struct ConvexPoly {
    static constexpr int kMaxPoints = 12;

    Vector<float> Points[kMaxPoints];
    int Last = -1; // index of the last point, -1 when empty

    int Count() const { return Last + 1; }
    bool Empty() const { return Last < 0; }
    void Clear() { Last = -1; }
    // Refuses a point past the capacity (returns false); the caller decides whether that is worth a log line.
    bool Add(const Vector<float>& p)
    {
        if (Last + 1 >= kMaxPoints) {
            return false;
        }
        Points[++Last] = p;
        return true;
    }
    const Vector<float>& operator[](int i) const { return Points[i]; }
};

} // namespace kx::misc
