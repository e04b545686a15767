// kx.replay.CPlayback: no constructor, scripts use the engine's player. A nil path, or one outside the
// game's folders, loads nothing.

#include "bindings/replay/ReplayBinder.h"
#include "gui/replay/Playback.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

bool LoadEvents(replay::CPlayback& playback, kxbind::i::ScriptPath<const char16_t*> path)
{
    return path && playback.LoadEvents(path.real);
}

} // namespace

void DeclarePlayback(NamespaceDeclaration& scope)
{
    using replay::CPlayback;
    kxbind::i::ClassDeclaration<CPlayback> cls("CPlayback");
    cls.Method("Start", &CPlayback::Start)
        .Method("IsPlaying", &CPlayback::IsPlaying)
        .Method("Stop", &CPlayback::Stop)
        .Function("LoadEvents", &LoadEvents);
    scope.AddClass(cls);
}

} // namespace kx::bindings
