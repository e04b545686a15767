// kx.replay.CPlayback: no constructor, scripts use the engine's player. A nil path, or one outside the
// game's folders, loads nothing.

#include "bindings/replay/ReplayBinder.h"
#include "gui/replay/Playback.h"
#include "script/Bind.h"
#include "script/ScriptPaths.h"

namespace kx::bindings {

namespace {

bool LoadEvents(replay::CPlayback& playback, const char16_t* path)
{
    const std::u16string source = path ? ScriptPathW(path) : std::u16string();
    return !source.empty() && playback.LoadEvents(source);
}

} // namespace

kxbind::i::GenericClass* DeclarePlayback()
{
    using replay::CPlayback;
    kxbind::i::ClassDeclaration<CPlayback> cls("CPlayback");
    cls.Method("Start", &CPlayback::Start)
        .Method("IsPlaying", &CPlayback::IsPlaying)
        .Method("Stop", &CPlayback::Stop)
        .Function("LoadEvents", &LoadEvents);
    return cls;
}

} // namespace kx::bindings
