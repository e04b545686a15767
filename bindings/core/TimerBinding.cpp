// kx.core.CTimer: one timer of the time manager, handed to scripts by pointer and never owned by them.

#include "bindings/core/CoreDeclarers.h"
#include "bindings/core/TimeArgs.h"
#include "script/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::NamespaceDeclaration;

void DeclareTimer(NamespaceDeclaration& scope)
{
    using kx::core::CTimer;
    ClassDeclaration<CTimer> cls("CTimer");
    DeclareClockRows(cls);
    scope.AddClass(cls);
}

} // namespace kx::bindings
