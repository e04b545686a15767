// std.string: the standard narrow string.

#include "bindings/std/StdStringRows.h"

namespace kx::bindings {

void DeclareStdString(NamespaceDeclaration& scope)
{
    scope.AddNamespace(StdStringRows<char>::Bind("string", &DeclareStringIterators));
}

} // namespace kx::bindings
