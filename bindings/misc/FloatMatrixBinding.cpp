// kx.misc.FloatMatrix: the 3 x 3 transform the vector products take (rows of three, translation in the
// third row).

#include "bindings/misc/MiscDeclarers.h"
#include "core/misc/FloatMatrix.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareFloatMatrix(const char* name)
{
    using kx::misc::FloatMatrix;
    ClassDeclaration<FloatMatrix> cls(name);
    cls.Ctor<>()
        .Ctor<float, float, float, float, float, float, float, float, float>()
        .Ctor<const FloatMatrix&>(nullptr, true);
    return cls;
}

} // namespace kxbind::i
