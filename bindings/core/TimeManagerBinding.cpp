// kx.core.CTimeManager: the process-wide time manager. Every timer and group it makes stays its own; the
// pointers it hands out are checked on each later use.

#include "bindings/core/CoreBinder.h"
#include "bindings/core/TimeArgs.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareTimeManager(NamespaceDeclaration& scope)
{
    using kx::core::CGroupTimer;
    using kx::core::CTimeManager;
    using kx::core::TimerId;
    ClassDeclaration<CTimeManager> cls("CTimeManager");
    cls.Method("Pause", &CTimeManager::Pause)
        .Method("GetTime", &CTimeManager::GetTime)
        .Function(
            "GetAppTime", +[](const CTimeManager& m) { return ScriptTime(m.GetAppTime()); })
        .Method("AttachTimer", &CTimeManager::AttachTimer)
        .Method("AttachGroupTimer", &CTimeManager::AttachGroupTimer)
        .Function(
            "GetTimer", +[](CTimeManager& m, const TimerId& id) { return id.empty() ? nullptr : m.GetTimer(id); })
        .Method("RemoveTimer", &CTimeManager::RemoveTimer)
        .Method("RemoveGroupTimer", &CTimeManager::RemoveGroupTimer);
    scope.AddClass(cls);
}

} // namespace kx::bindings
