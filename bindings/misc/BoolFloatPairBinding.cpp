// kx.misc.BoolFloatPair: a flag and a number (false and 0 when made by a script).

#include "bindings/misc/MiscDeclarers.h"
#include "script/Bind.h"

namespace kxbind::i {

void DeclareBoolFloatPair(NamespaceDeclaration& scope)
{
    scope.AddClass(DeclarePairClass<bool, float>("BoolFloatPair"));
}

} // namespace kxbind::i
