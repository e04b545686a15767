// std.wstring: the standard wide string, UTF-16 in the engine, narrow code page text on the Lua side.

#include "bindings/std/StdStringRows.h"

namespace kx::bindings {

void DeclareStdWString(NamespaceDeclaration& scope)
{
    scope.AddNamespace(StdStringRows<char16_t>::Bind("wstring", &DeclareWStringIterators));
}

} // namespace kx::bindings
