// kx.misc.FloatMatrix: the 3 x 3 transform the vector products take (rows of three, translation in the
// third row). A matrix made with no numbers is all zero.

#include "bindings/misc/MiscBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/misc/FloatMatrix.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::FailCall;
using kxbind::i::OpAdd;
using kxbind::i::OpDiv;
using kxbind::i::OpMul;
using kxbind::i::OpSub;
using kxbind::i::OpUnm;

namespace {

using kx::misc::FloatMatrix;

// The text is shared by every refused index, so it names both limits instead of the argument that
// broke them.
inline constexpr char kElementIndex[] = "FloatMatrix.Elem: row and column must be 0 to 2";

// Gives scripts read access only: the element is returned by value, so changing the result leaves
// the matrix as it was.
float Elem(const FloatMatrix& m, unsigned row, unsigned column)
{
    // Both indexes are unsigned, so one upper test each covers the range. Without the test, row 0
    // and column 5 would quietly give element 5, which belongs to row 1.
    if (row > 2 || column > 2)
        FailCall(kElementIndex);
    // Rows lie one after another: row 2, column 1 is element 2 * 3 + 1 = 7, the y part of the
    // translation.
    return m.m[row * 3 + column];
}

} // namespace

void DeclareFloatMatrix(NamespaceDeclaration& scope)
{
    ClassDeclaration<FloatMatrix> cls("FloatMatrix");
    cls.Ctor<>()
        .Ctor<float, float, float, float, float, float, float, float, float>()
        .Ctor<const FloatMatrix&>(nullptr, true)
        .Function("Elem", &Elem)
        .Operator(
            OpUnm, +[](const FloatMatrix& a) { return -a; })
        .Operator(
            OpAdd, +[](const FloatMatrix& a, const FloatMatrix& b) { return a + b; })
        .Operator(
            OpSub, +[](const FloatMatrix& a, const FloatMatrix& b) { return a - b; })
        .Operator(
            OpMul, +[](const FloatMatrix& a, const FloatMatrix& b) { return a * b; })
        .Operator(
            OpMul, +[](const FloatMatrix& a, float k) { return a * k; })
        .Operator(
            OpDiv, +[](const FloatMatrix& a, float k) { return a / k; });
    scope.AddClass(cls);
}

} // namespace kx::bindings
