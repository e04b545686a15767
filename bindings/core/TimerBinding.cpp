// kx.core.CTimer: one timer of the time manager, handed to scripts by pointer and never owned by them.

#include "bindings/core/CoreDeclarers.h"
#include "bindings/core/TimeArgs.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareTimer(const char* name)
{
    using kx::core::CTimer;
    ClassDeclaration<CTimer> cls(name);
    DeclareClockRows(cls);
    return cls;
}

} // namespace kxbind::i
