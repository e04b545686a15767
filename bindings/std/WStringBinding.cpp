// std.wstring: the standard wide string, UTF-16 in the engine, narrow code page text on the Lua side.

#include "bindings/std/StdStringDeclarer.h"

namespace kx::lua {

kxbind::i::NamespaceDeclaration* BindStdWString(const char* name)
{
    return kxbind::i::StdStringRows<char16_t>::Bind(name, &kxbind::i::DeclareWStringIterators);
}

} // namespace kx::lua
