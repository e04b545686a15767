// kx.misc.FloatVector and kx.misc.IntVector. Each operator takes the object as its left operand; the
// integer vector keeps the engine's mixed rules (a float operand is added before truncation but
// truncated before it is subtracted).

#include "bindings/misc/MiscBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/ValueMath.h"
#include "core/misc/Vector.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::FailCall;
using kxbind::i::OpAdd;
using kxbind::i::OpDiv;
using kxbind::i::OpEq;
using kxbind::i::OpMul;
using kxbind::i::OpSub;
using kxbind::i::OpUnm;

using kx::misc::Bits;
using kx::misc::LowInt;
using kx::misc::TruncateToInt;

namespace {

using kx::misc::FloatMatrix;
using FV = kx::misc::Vector<float>;
using IV = kx::misc::Vector<int>;

// Registers two-component float and integer vectors as script classes, filling a ClassDeclaration
// by chained calls and then adding it to the caller's scope. Arithmetic between vectors yields the
// left operand's kind, so float plus integer stays float while integer plus float is cut back to
// whole numbers. Purely integer steps go through Bits and LowInt, which makes overflow wrap. Each
// class can also be built from the other by a factory. This text is the report for an integer
// vector divided by zero.
inline constexpr char kDivisionByZero[] = "IntVector: division by zero";

// A float holds whole numbers exactly only up to 16777216 in size, so a coordinate of 16777217
// arrives as 16777216.
FV* FloatFromInt(const IV& v) { return new FV(float(v.X), float(v.Y)); }

// Uses the same TruncateToInt as the mixed operators, so building from v gives the same result as
// adding v to a zero IntVector.
IV* IntFromFloat(const FV& v) { return new IV(TruncateToInt(v.X), TruncateToInt(v.Y)); }

} // namespace

// Division has no zero check here: with IEEE floats it yields infinity or NaN, while the integer
// vector reports a failure.
void DeclareFloatVector(NamespaceDeclaration& scope)
{
    ClassDeclaration<FV> cls("FloatVector");
    // Entries that share a name or operator differ in their operand types. Equality with an
    // integer vector is done in double, which holds every 32-bit int exactly: 16777217 and
    // 16777216.0 differ there, but would be equal if the int were turned into a float.
    cls.Ctor<float, float>()
        .Ctor<const FV&>(nullptr, true)
        .Factory<&FloatFromInt>()
        .Operator(
            OpUnm, +[](const FV& a) { return FV(-a.X, -a.Y); })
        .Operator(
            OpAdd, +[](const FV& a, const FV& b) { return FV(a.X + b.X, a.Y + b.Y); })
        .Operator(
            OpSub, +[](const FV& a, const FV& b) { return FV(a.X - b.X, a.Y - b.Y); })
        .Operator(
            OpAdd, +[](const FV& a, const IV& b) { return FV(a.X + float(b.X), a.Y + float(b.Y)); })
        .Operator(
            OpSub, +[](const FV& a, const IV& b) { return FV(a.X - float(b.X), a.Y - float(b.Y)); })
        .Operator(
            OpEq, +[](const FV& a, const FV& b) { return a.X == b.X && a.Y == b.Y; })
        .Operator(
            OpEq, +[](const FV& a, const IV& b) { return double(a.X) == b.X && double(a.Y) == b.Y; })
        .Operator(
            OpMul, +[](const FV& a, const FloatMatrix& m) { return m.TransformPoint(a); })
        .Operator(
            OpMul, +[](const FV& a, float k) { return FV(a.X * k, a.Y * k); })
        .Operator(
            OpDiv, +[](const FV& a, float k) { return FV(a.X / k, a.Y / k); })
        .Member("X", &FV::X)
        .Member("Y", &FV::Y)
        .Function(
            "ModSqr", +[](const FV& a) { return a.X * a.X + a.Y * a.Y; })
        .Function(
            "Dot", +[](const FV& a, const IV& b) { return a.X * float(b.X) + a.Y * float(b.Y); })
        .Function(
            "Dot", +[](const FV& a, const FV& b) { return a.X * b.X + a.Y * b.Y; });
    scope.AddClass(cls);
}

void DeclareIntVector(NamespaceDeclaration& scope)
{
    ClassDeclaration<IV> cls("IntVector");
    // Equality with a float vector truncates neither side, so 3 equals 3.0 but not 3.5. ModSqr and
    // the integer Dot wrap: for (50000, 0) ModSqr is 2500000000, which comes back as -1794967296.
    // The float Dot sums in double and truncates once, so (1, 1) with (0.6, 0.6) gives 1, where
    // truncating each product would give 0.
    cls.Ctor<int, int>()
        .Factory<&IntFromFloat>()
        .Ctor<const IV&>(nullptr, true)
        .Operator(
            OpUnm, +[](const IV& a) { return IV(LowInt(0 - Bits(a.X)), LowInt(0 - Bits(a.Y))); })
        .Operator(
            OpAdd, +[](const IV& a,
                       const FV& b) { return IV(TruncateToInt(float(a.X) + b.X), TruncateToInt(float(a.Y) + b.Y)); })
        .Operator(
            OpSub,
            +[](const IV& a, const FV& b) {
                // Truncating b first makes subtraction differ from adding the negated vector: 5 -
                // 2.7 becomes 5 - 2 = 3, while 5 + (-2.7) = 2.3 becomes 2. Scripts can see the
                // difference, so the two operators must not be folded into one.
                return IV(LowInt(Bits(a.X) - Bits(TruncateToInt(b.X))), LowInt(Bits(a.Y) - Bits(TruncateToInt(b.Y))));
            })
        .Operator(
            OpAdd,
            +[](const IV& a, const IV& b) { return IV(LowInt(Bits(a.X) + Bits(b.X)), LowInt(Bits(a.Y) + Bits(b.Y))); })
        .Operator(
            OpSub,
            +[](const IV& a, const IV& b) { return IV(LowInt(Bits(a.X) - Bits(b.X)), LowInt(Bits(a.Y) - Bits(b.Y))); })
        .Operator(
            OpEq, +[](const IV& a, const FV& b) { return a.X == double(b.X) && a.Y == double(b.Y); })
        .Operator(
            OpEq, +[](const IV& a, const IV& b) { return a.X == b.X && a.Y == b.Y; })
        .Operator(
            OpMul,
            +[](const IV& a, const FloatMatrix& m) {
                // The matrix works on floats, so the point is widened first and the fraction is
                // dropped only from the final result: a transformed X of 1.5 is stored as 1.
                const FV p = m.TransformPoint(FV(float(a.X), float(a.Y)));
                return IV(TruncateToInt(p.X), TruncateToInt(p.Y));
            })
        .Operator(
            OpMul, +[](const IV& a, int k) { return IV(LowInt(Bits(a.X) * Bits(k)), LowInt(Bits(a.Y) * Bits(k))); })
        .Operator(
            OpDiv,
            +[](const IV& a, int k) {
                // Must come before the divisions, as integer division by zero is undefined in C++.
                // There is no else or return, so the code relies on FailCall not coming back.
                // Other quotients drop the fraction towards zero: 7 / 2 is 3 and -7 / 2 is -3.
                if (k == 0)
                    FailCall(kDivisionByZero);
                // In 64 bits, so the lowest int divided by -1 wraps like the other operations instead of trapping.
                return IV(LowInt(static_cast<uint64_t>(int64_t(a.X) / k)),
                          LowInt(static_cast<uint64_t>(int64_t(a.Y) / k)));
            })
        .Member("X", &IV::X)
        .Member("Y", &IV::Y)
        .Function(
            "ModSqr", +[](const IV& a) { return LowInt(Bits(a.X) * Bits(a.X) + Bits(a.Y) * Bits(a.Y)); })
        .Function(
            "Dot", +[](const IV& a, const IV& b) { return LowInt(Bits(a.X) * Bits(b.X) + Bits(a.Y) * Bits(b.Y)); })
        .Function(
            "Dot", +[](const IV& a, const FV& b) { return TruncateToInt(double(a.X) * b.X + double(a.Y) * b.Y); });
    scope.AddClass(cls);
}

} // namespace kx::bindings
