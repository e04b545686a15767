// kx.misc.FloatRect, IntRect and ShortRect; their arithmetic is the rectangle's own (core/misc/Rect.h).

#include "bindings/misc/MiscBinder.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"
#include "script/bind/Bind.h"

#include <type_traits>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::OpEq;

namespace {

using FR = kx::misc::Rect<float>;
using IR = kx::misc::Rect<int>;
using SR = kx::misc::Rect<short>;
using FV = kx::misc::Vector<float>;
using IV = kx::misc::Vector<int>;

using kx::misc::TruncateToInt;

// One set of script functions for the three rectangle classes, where N is the type of the four
// fields. The static wrappers give each overloaded Contains its own name, so its address can be
// taken without a cast.
template <class N>
struct RectRows {
    using R = kx::misc::Rect<N>;

    static bool IsIntersects(const R& r, const R& o) { return r.Intersects(o); }
    static R Intersection(const R& r, const R& o) { return r.Intersection(o); }
    static R Union(const R& r, const R& o) { return r.Union(o); }
    static bool ContainsRect(const R& r, const R& o) { return r.Contains(o); }
    static bool ContainsPoint(const R& r, N x, N y) { return r.Contains(x, y); }
    // Builds the rectangle from two opposite corners given as vectors. The result is a new heap
    // object, as with From, because both serve as script factories.
    template <class V>
    static R* FromCorners(const V& a, const V& b)
    {
        return new R(R::FromCorners(a.X, a.Y, b.X, b.Y));
    }
    // Converts from a rectangle with another field type M. Width and Height are converted as they
    // are, not recomputed from converted edges.
    template <class M>
    static R* From(const kx::misc::Rect<M>& o)
    {
        // Only a float source with an integer target goes through TruncateToInt; int to float and
        // int to short take the plain casts below. The choice is made at compile time for each
        // pair of types.
        if constexpr (std::is_same_v<M, float> && !std::is_same_v<N, float>)
            return new R(N(TruncateToInt(o.X)), N(TruncateToInt(o.Y)), N(TruncateToInt(o.Width)),
                         N(TruncateToInt(o.Height)));
        else
            return new R(N(o.X), N(o.Y), N(o.Width), N(o.Height));
    }

    // Adds what the three classes share. Each declarer calls it after its own constructors and
    // before handing the class to the namespace.
    static void AddCommon(ClassDeclaration<R>& cls)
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

void DeclareFloatRect(NamespaceDeclaration& scope)
{
    using Rows = RectRows<float>;
    ClassDeclaration<FR> cls("FloatRect");
    // Besides four numbers and a copy, a FloatRect can be made from an IntRect or from two float
    // corners.
    cls.Ctor<float, float, float, float>()
        .Ctor<const FR&>(nullptr, true)
        .Factory<&Rows::From<int>>()
        .Factory<&Rows::FromCorners<FV>>();
    Rows::AddCommon(cls);
    scope.AddClass(cls);
}

void DeclareIntRect(NamespaceDeclaration& scope)
{
    using Rows = RectRows<int>;
    ClassDeclaration<IR> cls("IntRect");
    // The mirror of FloatRect: the conversion takes a float rectangle, and the corners are int
    // vectors.
    cls.Ctor<int, int, int, int>()
        .Factory<&Rows::From<float>>()
        .Ctor<const IR&>(nullptr, true)
        .Factory<&Rows::FromCorners<IV>>();
    Rows::AddCommon(cls);
    scope.AddClass(cls);
}

// No corner constructor: its 16-bit vector has no script class, so no call could ever reach it.
void DeclareShortRect(NamespaceDeclaration& scope)
{
    using Rows = RectRows<short>;
    ClassDeclaration<SR> cls("ShortRect");
    // Both wider rectangles can be narrowed to this one. The cast to 16 bits does not clamp: an
    // int width of 70000 becomes 70000 - 65536 = 4464.
    cls.Ctor<short, short, short, short>().Factory<&Rows::From<float>>().Factory<&Rows::From<int>>();
    Rows::AddCommon(cls);
    scope.AddClass(cls);
}

} // namespace kx::bindings
