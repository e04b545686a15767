// kx.misc.FloatRect, IntRect and ShortRect. Point tests are half-open, rectangle containment closed and
// intersection strict. 16-bit rectangles compare full sums but store every computed field in 16 bits.

#include "bindings/misc/MiscDeclarers.h"
#include "core/misc/Rect.h"
#include "core/misc/ValueMath.h"
#include "core/misc/Vector.h"
#include "script/Bind.h"

#include <algorithm>
#include <type_traits>

namespace kxbind::i {

namespace {

using FR = kx::misc::Rect<float>;
using IR = kx::misc::Rect<int>;
using SR = kx::misc::Rect<short>;
using FV = kx::misc::Vector<float>;
using IV = kx::misc::Vector<int>;

// Sums in comparisons: floats as floats, 32-bit fields wrapping, 16-bit fields in full.
float Sum(float a, float b) { return a + b; }
int Sum(int a, int b) { return LowInt(Bits(a) + Bits(b)); }
int Sum(short a, short b) { return int(a) + int(b); }
float Diff(float a, float b) { return a - b; }
int Diff(int a, int b) { return LowInt(Bits(a) - Bits(b)); }
int Diff(short a, short b) { return int(a) - int(b); }
// Sums and differences stored back in a field: in the coordinate type.
template <class N>
N Field(decltype(Sum(N(), N())) v)
{
    if constexpr (std::is_same_v<N, float>)
        return v;
    else
        return static_cast<N>(static_cast<uint32_t>(Bits(v)));
}

template <class N>
struct RectRows {
    using R = kx::misc::Rect<N>;
    static auto Right(const R& r) { return Sum(r.X, r.Width); }
    static auto Bottom(const R& r) { return Sum(r.Y, r.Height); }

    static bool IsIntersects(const R& r, const R& o)
    {
        return r.X < Right(o) && r.Y < Bottom(o) && o.X < Right(r) && o.Y < Bottom(r);
    }
    static R Intersection(const R& r, const R& o)
    {
        const N left = std::max(r.X, o.X), top = std::max(r.Y, o.Y);
        const N right = std::min(Field<N>(Right(r)), Field<N>(Right(o)));
        const N bottom = std::min(Field<N>(Bottom(r)), Field<N>(Bottom(o)));
        const auto width = Diff(right, left), height = Diff(bottom, top);
        if (width < 0 || height < 0)
            return R();
        return R(left, top, Field<N>(width), Field<N>(height));
    }
    static R Union(const R& r, const R& o)
    {
        const N left = std::min(r.X, o.X), top = std::min(r.Y, o.Y);
        const N right = std::max(Field<N>(Right(r)), Field<N>(Right(o)));
        const N bottom = std::max(Field<N>(Bottom(r)), Field<N>(Bottom(o)));
        return R(left, top, Field<N>(Diff(right, left)), Field<N>(Diff(bottom, top)));
    }
    static bool ContainsRect(const R& r, const R& o)
    {
        return o.X >= r.X && o.Y >= r.Y && Right(o) <= Right(r) && Bottom(o) <= Bottom(r);
    }
    static bool ContainsPoint(const R& r, N x, N y) { return r.X <= x && x < Right(r) && r.Y <= y && y < Bottom(r); }

    // Corners in either order give a rectangle of non-negative extent (a NaN swaps nothing).
    template <class V>
    static R* FromCorners(const V& a, const V& b)
    {
        const N x0 = b.X < a.X ? b.X : a.X, x1 = b.X < a.X ? a.X : b.X;
        const N y0 = b.Y < a.Y ? b.Y : a.Y, y1 = b.Y < a.Y ? a.Y : b.Y;
        return new R(x0, y0, Field<N>(Diff(x1, x0)), Field<N>(Diff(y1, y0)));
    }
    template <class M>
    static R* From(const kx::misc::Rect<M>& o)
    {
        if constexpr (std::is_same_v<M, float> && !std::is_same_v<N, float>)
            return new R(N(TruncateToInt(o.X)), N(TruncateToInt(o.Y)), N(TruncateToInt(o.Width)),
                         N(TruncateToInt(o.Height)));
        else
            return new R(N(o.X), N(o.Y), N(o.Width), N(o.Height));
    }

    static void DeclareCommon(ClassDeclaration<R>& cls)
    {
        cls.Function("IsIntersects", &IsIntersects)
            .Function("GetIntersection", &Intersection)
            .Function("GetUnion", &Union)
            .Function("IsContains", &ContainsRect)
            .Function("IsContains", &ContainsPoint)
            .Member("X", &R::X)
            .Member("Y", &R::Y)
            .Member("Width", &R::Width)
            .Member("Height", &R::Height)
            .Operator(
                OpEq, +[](R& a, const R& b) { return a == b; });
    }
};

} // namespace

GenericClass* DeclareFloatRect(const char* name)
{
    using Rows = RectRows<float>;
    ClassDeclaration<FR> cls(name);
    cls.Ctor<float, float, float, float>()
        .Ctor<const FR&>(nullptr, true)
        .Factory<&Rows::From<int>>()
        .Factory<&Rows::FromCorners<FV>>();
    Rows::DeclareCommon(cls);
    return cls;
}

GenericClass* DeclareIntRect(const char* name)
{
    using Rows = RectRows<int>;
    ClassDeclaration<IR> cls(name);
    cls.Ctor<int, int, int, int>()
        .Factory<&Rows::From<float>>()
        .Ctor<const IR&>(nullptr, true)
        .Factory<&Rows::FromCorners<IV>>();
    Rows::DeclareCommon(cls);
    return cls;
}

// No corner constructor: its 16-bit vector has no script class, so no call could ever reach it.
GenericClass* DeclareShortRect(const char* name)
{
    using Rows = RectRows<short>;
    ClassDeclaration<SR> cls(name);
    cls.Ctor<short, short, short, short>().Factory<&Rows::From<float>>().Factory<&Rows::From<int>>();
    Rows::DeclareCommon(cls);
    return cls;
}

} // namespace kxbind::i
