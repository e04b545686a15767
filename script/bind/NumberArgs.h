#pragma once
// Number parameter kinds that carry a range the declared C++ type does not say:
// - Dword: a 32-bit word the engine declares unsigned long (a packed colour). That type is 64 bits wide here, so
//   the plain integer rule would let numbers past 32 bits through and keep their low bits; the word takes what an
//   unsigned parameter takes (4294967295 or -1 for all ones) and refuses the rest.
// - PixelRange<P>: a float, or a value of floats (vector, rectangle, quadrilateral, matrix, location), that the
//   engine turns into pixel integers or computes pixel positions from (sizes, positions, offsets, insets, angles,
//   scales, transforms), or that scales a quantity it then converts (a fade factor, an emission rate). Each float
//   must be finite and within the int range; NaN, the infinities and larger numbers are refused with the integer
//   parameters' report, so no later conversion to int meets them.
// Both keep the score and the signature name of the parameter they stand for, and a method's parameters are given
// these kinds with InPixelRange(&C::Method) in its declaration.

#include "core/misc/FloatMatrix.h"
#include "core/misc/Location.h"
#include "core/misc/Poly.h"
#include "core/misc/Rect.h"
#include "core/misc/ValueMath.h"
#include "core/misc/Vector.h"
#include "script/bind/ParamTraits.h"

#include <cstdint>
#include <type_traits>

namespace kxbind::i {

struct Dword {
    uint32_t value;
    operator unsigned long() const { return value; }
};

template <>
struct Arg<Dword> {
    static constexpr char kName[] = "unsigned long";
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNumberParam(L, i); }
    static Dword FromNumber(lua_State* L, int i, lua_Number n) { return {IntegerArgument<uint32_t>(L, i, n, kName)}; }
    static Dword Extract(lua_State* L, int i) { return FromNumber(L, i, ExtractNumber(L, i)); }
    static SmallString Name(CHost&) { return SmallString(kName); }
};
template <>
struct Declared<Dword> {
    using type = unsigned long;
};
template <>
inline constexpr bool kNumberKind<Dword> = true;

// The floats of a value type that a PixelRange parameter checks, each handed to f.
template <typename V>
struct PixelFields;
template <>
struct PixelFields<kx::misc::Vector<float>> {
    template <typename F>
    static void Each(const kx::misc::Vector<float>& v, F&& f)
    {
        f(v.X);
        f(v.Y);
    }
};
template <>
struct PixelFields<kx::misc::Rect<float>> {
    template <typename F>
    static void Each(const kx::misc::Rect<float>& r, F&& f)
    {
        f(r.X);
        f(r.Y);
        f(r.Width);
        f(r.Height);
    }
};
template <>
struct PixelFields<kx::misc::FloatMatrix> {
    template <typename F>
    static void Each(const kx::misc::FloatMatrix& m, F&& f)
    {
        for (float v : m.m)
            f(v);
    }
};
template <int N>
struct PixelFields<kx::misc::Poly<N>> {
    template <typename F>
    static void Each(const kx::misc::Poly<N>& p, F&& f)
    {
        for (const kx::misc::Vector<float>& v : p.Points)
            PixelFields<kx::misc::Vector<float>>::Each(v, f);
    }
};
template <>
struct PixelFields<kx::misc::Location> {
    template <typename F>
    static void Each(const kx::misc::Location& l, F&& f)
    {
        PixelFields<kx::misc::Vector<float>>::Each(l.Pos, f);
        PixelFields<kx::misc::Poly<4>>::Each(l.Contour, f);
        f(l.Angle);
    }
};

template <typename V, typename = void>
inline constexpr bool kHasPixelFields = false;
template <typename V>
inline constexpr bool kHasPixelFields<V, std::void_t<decltype(sizeof(PixelFields<V>))>> = true;

template <typename P>
struct PixelRange {
    // The script's value, or the temporary built from its table, which lives until the call returns.
    const std::remove_cv_t<std::remove_reference_t<P>>* value;
    operator P() const { return *value; }
};
template <>
struct PixelRange<float> {
    float value;
    operator float() const { return value; }
};

template <typename P>
struct Declared<PixelRange<P>> {
    using type = P;
};
template <typename P>
inline constexpr bool kParameterKind<PixelRange<P>> = true;
template <>
inline constexpr bool kNumberKind<PixelRange<float>> = true;

template <>
struct Arg<PixelRange<float>> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNumberParam(L, i); }
    static PixelRange<float> FromNumber(lua_State* L, int i, lua_Number n)
    {
        if (!kx::misc::FitsInteger<int>(n)) [[unlikely]]
            RefuseIntegerArgument(L, i, n, "float");
        return {static_cast<float>(n)};
    }
    static PixelRange<float> Extract(lua_State* L, int i) { return FromNumber(L, i, ExtractNumber(L, i)); }
    static SmallString Name(CHost&) { return SmallString("float"); }
};

// A value of floats, refused at its first float outside the range.
template <typename P>
struct Arg<PixelRange<P>> {
    using V = std::remove_cv_t<std::remove_reference_t<P>>;
    static uint32_t Match(lua_State* L, int i, bool allow) { return Arg<P>::Match(L, i, allow); }
    static PixelRange<P> Extract(lua_State* L, int i)
    {
        const V& v = Arg<P>::Extract(L, i);
        PixelFields<V>::Each(v, [&](float f) {
            if (!kx::misc::FitsInteger<int>(f)) [[unlikely]]
                RefuseIntegerArgument(L, i, f, Name(CHost::ForState(L)).c_str());
        });
        return {&v};
    }
    static SmallString Name(CHost& host) { return Arg<P>::Name(host); }
};

// The kind a declared parameter P gets in a method declared InPixelRange: floats and the value types of floats
// become PixelRange, every other parameter stays as it is.
template <typename P>
using PixelKind =
    std::conditional_t<std::is_same_v<P, float> || kHasPixelFields<std::remove_cv_t<std::remove_reference_t<P>>>,
                       PixelRange<P>, P>;

template <typename Fn>
struct PixelMethod {
    Fn fn;
};

// A method (or overload, named with Overload<...>) whose float parameters are pixel quantities.
template <typename Fn>
constexpr PixelMethod<Fn> InPixelRange(Fn fn)
{
    return {fn};
}

} // namespace kxbind::i
