// kx.core.CTimer: one timer of the time manager, handed to scripts by pointer and never owned by them.

#include "bindings/core/CoreBinder.h"
#include "bindings/core/TimeArgs.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareTimer(NamespaceDeclaration& scope)
{
    using kx::core::CTimer;
    ClassDeclaration<CTimer> cls("CTimer");
    AddClockRows(cls);
    scope.AddClass(cls);
}

} // namespace kx::bindings
