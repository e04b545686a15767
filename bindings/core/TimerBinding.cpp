// kx.core.CTimer: one timer of the time manager, handed to scripts by pointer and never owned by them.

#include "bindings/core/CoreDeclarers.h"
#include "bindings/core/TimeArgs.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareTimer(const char* name)
{
    using kx::core::CTimer;
    ClassDeclaration<CTimer> cls(name);
    cls.Liveness(&IsLiveTimer)
        .Method("SetK", &CTimer::SetK)
        .Method("GetK", &CTimer::GetK)
        .Function("GetTime", +[](const CTimer& t) { return ScriptTime(t.GetTime()); })
        .Function("SetTime", +[](CTimer& t, int ms) { t.SetTime(uint32_t(ms)); })
        .Function("GetFrameDelta", +[](const CTimer& t) { return ScriptTime(t.GetFrameDelta()); })
        .Method("Pause", &CTimer::Pause)
        .Method("IsPaused", &CTimer::IsPaused)
        .Method("Destroy", &CTimer::Destroy);
    return cls;
}

} // namespace kxbind::i
