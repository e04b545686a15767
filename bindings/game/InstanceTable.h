#pragma once
// The "g_<Name>" tables whose "Instance" hands scripts the game layer's process-wide objects (never owned by Lua).

#include "bindings/Declarer.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

template <class T>
T& SingletonOf()
{
    return T::Instance();
}

// Adds the table "g_<Name>" holding "Instance" to the namespace given.
template <class T>
void AddInstanceTable(NamespaceDeclaration& scope, const char* name)
{
    NamespaceDeclaration* holder = kxbind::CHost::CreateNamespaceDeclaration(name);
    holder->AddFunction(kxbind::i::DeclareFunction("Instance", &SingletonOf<T>));
    scope.AddNamespace(holder);
}

} // namespace kx::bindings
