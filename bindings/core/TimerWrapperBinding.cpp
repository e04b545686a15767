// kx.core.CTimerWrapper and CGroupTimerWrapper: a script's own timer or group, removed from the time
// manager when the script lets go of the holder. Built from a holder, they duplicate what it holds.

#include "bindings/core/CoreDeclarers.h"
#include "bindings/core/TimeArgs.h"
#include "core/time/TimerWrapper.h"
#include "script/Bind.h"

namespace kxbind::i {

namespace {

template <class W, class T>
void DeclareRows(ClassDeclaration<W>& cls)
{
    cls.template Ctor<T*>()
        .template Ctor<const W&>()
        .Method("Get", static_cast<T* (W::*)()>(&W::Get))
        .Method("Get", static_cast<const T* (W::*)() const>(&W::Get));
}

} // namespace

GenericClass* DeclareTimerWrapper(const char* name)
{
    ClassDeclaration<kx::core::CTimerWrapper> cls(name);
    DeclareRows<kx::core::CTimerWrapper, kx::core::CTimer>(cls);
    return cls;
}

GenericClass* DeclareGroupTimerWrapper(const char* name)
{
    ClassDeclaration<kx::core::CGroupTimerWrapper> cls(name);
    DeclareRows<kx::core::CGroupTimerWrapper, kx::core::CGroupTimer>(cls);
    return cls;
}

} // namespace kxbind::i
