// kx.misc.BoolFloatPair: a flag and a number (false and 0 when made by a script).

#include "bindings/misc/MiscBinder.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::DeclarePairClass;

void DeclareBoolFloatPair(NamespaceDeclaration& scope)
{
    scope.AddClass(DeclarePairClass<bool, float>("BoolFloatPair"));
}

} // namespace kx::bindings
