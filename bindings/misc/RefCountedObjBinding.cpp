// kx.misc.CRefCountedObj: nothing to call; the class exists so that classes of other areas derived from
// it convert to it.

#include "bindings/misc/MiscBinder.h"
#include "core/lifetime/RefCountedObj.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareRefCountedObj(NamespaceDeclaration& scope)
{
    scope.AddClass(ClassDeclaration<kx::misc::CRefCountedObj>("CRefCountedObj"));
}

} // namespace kx::bindings
