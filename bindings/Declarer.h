#pragma once
// The one shape of a binding file: everything lives in kx::bindings; an area's entry point is
// "void Bind<Area>(lua::CLua& lua)", and each class (or group of functions) has a declarer
// "void Declare<Name>(NamespaceDeclaration& scope)" that adds it to the namespace given, declared in the area's
// "<Area>Binder.h". One member of an overloaded function is named with Overload<...> or ConstOverload<...>.
// tools/check-layout.py holds every file of bindings/ to this.

#include "script/bind/Declarations.h"

namespace kx::lua {
class CLua;
}

namespace kx::bindings {
using kxbind::i::ConstOverload;
using kxbind::i::NamespaceDeclaration;
using kxbind::i::Overload;
} // namespace kx::bindings
