// kx.core.CGroupTimer: a group of timers with its own pause and speed, handed to scripts by pointer. Its id
// comes back as a copy: the group may go before the script's string does.

#include "bindings/core/CoreDeclarers.h"
#include "bindings/core/TimeArgs.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareGroupTimer(const char* name)
{
    using kx::core::CGroupTimer;
    using kx::core::TimerId;
    ClassDeclaration<CGroupTimer> cls(name);
    cls.Liveness(&IsLiveGroupTimer)
        .Function("GetId", +[](const CGroupTimer& g) { return g.GetId(); })
        .Method("AttachTimer", &CGroupTimer::AttachTimer)
        .Method("AttachGroupTimer", &CGroupTimer::AttachGroupTimer)
        .Method("GetChildGroupTimer", &CGroupTimer::GetChildGroupTimer)
        .Method("SetK", &CGroupTimer::SetK)
        .Method("GetK", &CGroupTimer::GetK)
        .Function("GetTime", +[](const CGroupTimer& g) { return ScriptTime(g.GetTime()); })
        .Function("SetTime", +[](CGroupTimer& g, int ms) { g.SetTime(uint32_t(ms)); })
        .Function("GetFrameDelta", +[](const CGroupTimer& g) { return ScriptTime(g.GetFrameDelta()); })
        .Method("Pause", &CGroupTimer::Pause)
        .Method("IsPaused", &CGroupTimer::IsPaused)
        .Method("Destroy", &CGroupTimer::Destroy);
    return cls;
}

} // namespace kxbind::i
