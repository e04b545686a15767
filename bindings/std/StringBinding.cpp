// std.string: the standard narrow string.

#include "bindings/std/StdStringDeclarer.h"

namespace kx::lua {

kxbind::i::NamespaceDeclaration* BindStdString(const char* name)
{
    return kxbind::i::StdStringRows<char>::Bind(name, &kxbind::i::DeclareStringIterators);
}

} // namespace kx::lua
