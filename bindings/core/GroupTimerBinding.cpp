// kx.core.CGroupTimer: a group of timers with its own pause and speed, handed to scripts by pointer. Its id
// comes back as a copy: the group may go before the script's string does.

#include "bindings/core/CoreBinder.h"
#include "bindings/core/TimeArgs.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareGroupTimer(NamespaceDeclaration& scope)
{
    using kx::core::CGroupTimer;
    using kx::core::TimerId;
    ClassDeclaration<CGroupTimer> cls("CGroupTimer");
    cls.Function(
           "GetId", +[](const CGroupTimer& g) -> const std::remove_cvref_t<decltype(g.GetId())> { return g.GetId(); })
        .Method("AttachTimer", &CGroupTimer::AttachTimer)
        .Method("AttachGroupTimer", &CGroupTimer::AttachGroupTimer)
        .Method("GetChildGroupTimer", &CGroupTimer::GetChildGroupTimer);
    AddClockRows(cls);
    scope.AddClass(cls);
}

} // namespace kx::bindings
