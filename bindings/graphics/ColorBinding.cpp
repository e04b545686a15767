// kx.graphics.Color: colours scripts build and combine. A packed 0xAARRGGBB number stands for a colour wherever
// one is expected (the packed-word constructor converts), and == compares the packed words.

#include "bindings/graphics/GraphicsBinder.h"
#include "core/misc/Color.h"
#include "script/bind/Bind.h"
#include "script/bind/NumberArgs.h"

namespace kx::bindings {

namespace {
using graphics::Color;

int16_t Clamped(int v) { return static_cast<int16_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
// Sums and differences clamp the exact result (no 16-bit wrap first).
template <class F>
Color Combine(const Color& x, const Color& y, F f)
{
    Color c;
    c.a = Clamped(f(x.a, y.a));
    c.r = Clamped(f(x.r, y.r));
    c.g = Clamped(f(x.g, y.g));
    c.b = Clamped(f(x.b, y.b));
    return c;
}
Color Add(const Color& x, const Color& y)
{
    return Combine(x, y, [](int p, int q) { return p + q; });
}
Color Subtract(const Color& x, const Color& y)
{
    return Combine(x, y, [](int p, int q) { return p - q; });
}
Color Modulate(const Color& x, const Color& y) { return x * y; }
// Each channel times k in single precision, truncated toward zero, clamped; NaN gives 0.
int16_t ScaledChannel(int16_t v, float k)
{
    const float p = float(v) * k;
    return static_cast<int16_t>(p >= 255.0f ? 255 : (p > 0.0f ? int(p) : 0));
}
Color Scale(const Color& x, float k)
{
    Color c;
    c.a = ScaledChannel(x.a, k);
    c.r = ScaledChannel(x.r, k);
    c.g = ScaledChannel(x.g, k);
    c.b = ScaledChannel(x.b, k);
    return c;
}
// The channels sign-extended and combined with OR, unmasked: channels out of range can make different colours
// equal, as stored packed words always have.
uint32_t Packed(const Color& c)
{
    return uint32_t(int32_t(c.a)) << 24 | uint32_t(int32_t(c.r)) << 16 | uint32_t(int32_t(c.g)) << 8 |
           uint32_t(int32_t(c.b));
}
bool SamePacked(Color& left, const Color& right) { return Packed(left) == Packed(right); }
// The word is 32 bits, read as an unsigned parameter reads a number (-1 is opaque white); wider numbers are refused,
// not cut to their low bits.
Color* FromPacked(kxbind::i::Dword argb)
{
    const uint32_t w = argb.value;
    return new Color(int(w >> 24), int(w >> 16 & 0xFF), int(w >> 8 & 0xFF), int(w & 0xFF));
}
Color* FromChannels(int red, int green, int blue) { return new Color(255, red, green, blue); }
void Clamp(Color& c) { c.Clamp(); }
} // namespace

void DeclareColor(NamespaceDeclaration& scope)
{
    using kxbind::i::ClassDeclaration;
    using kxbind::i::OpAdd;
    using kxbind::i::OpEq;
    using kxbind::i::OpMul;
    using kxbind::i::OpSub;
    ClassDeclaration<Color> color("Color");
    color.Ctor<>()
        .Factory<&FromPacked>()
        .Factory<&FromChannels>()
        .Ctor<int, int, int, int>()
        .Ctor<const Color&>(nullptr, true)
        .Operator(OpMul, &Modulate)
        .Operator(OpMul, &Scale)
        .Operator(OpSub, &Subtract)
        .Operator(OpAdd, &Add)
        .Member("Red", &Color::r)
        .Member("Green", &Color::g)
        .Member("Blue", &Color::b)
        .Member("Alpha", &Color::a)
        .Function("Clamp", &Clamp)
        .Operator(OpEq, &SamePacked);
    scope.AddClass(color);
}

} // namespace kx::bindings
