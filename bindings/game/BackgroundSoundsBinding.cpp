// "CBackgroundSounds" in "game", and "game.g_BackgroundSounds.Instance". Names come in as Lua or bound strings.
#include "bindings/game/GameBinder.h"
#include "bindings/game/InstanceTable.h"
#include "game/sound/BackgroundSounds.h"
#include "script/bind/TextArgs.h"

#include <string>

namespace kx::bindings {

namespace {

using game::CBackgroundSounds;

using kxbind::i::StringRef;
using kxbind::i::StringValue;

// The wrappers take the text a script passes and hand on only its data pointer, without the
// length, so a name ends at its first zero byte: "a\0b" arrives as "a". The int result goes back
// to the script unchanged.
int InsertSound(CBackgroundSounds& s, StringRef name, float delay, float minPause, float maxPause, bool loop)
{
    return s.InsertSound(name.data, delay, minPause, maxPause, loop);
}
void AddSceneInfoToSound(CBackgroundSounds& s, int index, StringRef scene, float factor)
{
    s.AddSceneInfoToSound(index, scene.data, factor);
}
void Stop(CBackgroundSounds& s, StringRef name) { s.Stop(name.data); }
void UpdateSoundsVolume(CBackgroundSounds& s, StringValue scene) { s.UpdateSoundsVolume(scene.data); }

} // namespace

void DeclareBackgroundSounds(NamespaceDeclaration& scope)
{
    // No constructor is declared, so this class gives scripts no way to make a second object. They
    // work on the one that "Instance" returns by reference, which is the object
    // CBackgroundSounds::Instance() gives to C++ code too.
    kxbind::i::ClassDeclaration<CBackgroundSounds> sounds("CBackgroundSounds");
    sounds.Function("InsertSound", &InsertSound)
        .Function("AddSceneInfoToSound", &AddSceneInfoToSound)
        .Function("Stop", &Stop)
        .Method("Update", &CBackgroundSounds::Update)
        .Function("UpdateSoundsVolume", &UpdateSoundsVolume)
        .Method("ReplaySound", &CBackgroundSounds::ReplaySound)
        .Method("Init", &CBackgroundSounds::Init);
    scope.AddClass(sounds);
    AddInstanceTable<CBackgroundSounds>(scope, "g_BackgroundSounds");
}

} // namespace kx::bindings
