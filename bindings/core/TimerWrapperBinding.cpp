// kx.core.CTimerWrapper and CGroupTimerWrapper: a script's own timer or group, removed from the time
// manager when the script lets go of the holder. Built from a holder, they duplicate what it holds.

#include "bindings/core/CoreBinder.h"
#include "bindings/core/TimeArgs.h"
#include "core/time/TimeHolder.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

template <class W, class T>
void AddRows(ClassDeclaration<W>& cls)
{
    cls.template Ctor<T*>()
        .template Ctor<const W&>()
        .Method("Get", Overload<>(&W::Get))
        .Method("Get", ConstOverload<>(&W::Get));
}

} // namespace

void DeclareTimerWrapper(NamespaceDeclaration& scope)
{
    ClassDeclaration<kx::core::CTimerWrapper> cls("CTimerWrapper");
    AddRows<kx::core::CTimerWrapper, kx::core::CTimer>(cls);
    scope.AddClass(cls);
}

void DeclareGroupTimerWrapper(NamespaceDeclaration& scope)
{
    ClassDeclaration<kx::core::CGroupTimerWrapper> cls("CGroupTimerWrapper");
    AddRows<kx::core::CGroupTimerWrapper, kx::core::CGroupTimer>(cls);
    scope.AddClass(cls);
}

} // namespace kx::bindings
