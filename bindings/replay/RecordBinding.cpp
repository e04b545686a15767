// kx.replay.CRecord: no constructor, scripts use the engine's recorder. A nil path, or one outside the
// game's folders, saves nothing.

#include "bindings/replay/ReplayBinder.h"
#include "gui/replay/Record.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

bool SaveEvents(const replay::CRecord& record, kxbind::i::ScriptPath<const char16_t*> path)
{
    return path && record.SaveEvents(path.real);
}

} // namespace

void DeclareRecord(NamespaceDeclaration& scope)
{
    using replay::CRecord;
    kxbind::i::ClassDeclaration<CRecord> cls("CRecord");
    cls.Method("Start", &CRecord::Start)
        .Method("IsRecording", &CRecord::IsRecording)
        .Method("Stop", &CRecord::Stop)
        .Function("SaveEvents", &SaveEvents);
    scope.AddClass(cls);
}

} // namespace kx::bindings
