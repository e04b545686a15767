// kx.misc.CRefCountedObj: nothing to call; the class exists so that classes of other areas derived from
// it convert to it.

#include "bindings/misc/MiscDeclarers.h"
#include "core/lifetime/RefCountedObj.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareRefCountedObj(const char* name) { return ClassDeclaration<kx::misc::CRefCountedObj>(name); }

} // namespace kxbind::i
