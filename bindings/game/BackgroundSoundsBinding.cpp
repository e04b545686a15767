// "CBackgroundSounds" in "game", and "game.g_BackgroundSounds.Instance". Names come in as Lua strings.
#include "bindings/game/GameDeclarers.h"
#include "game/sound/BackgroundSounds.h"

#include <string>

namespace kx::bindings {

namespace {

using game::CBackgroundSounds;

std::string Text(const char* text) { return text ? text : ""; }

int InsertSound(CBackgroundSounds& s, const char* name, float delay, float minPause, float maxPause, bool loop)
{
    return s.InsertSound(Text(name), delay, minPause, maxPause, loop);
}
void AddSceneInfoToSound(CBackgroundSounds& s, int index, const char* scene, float factor)
{
    s.AddSceneInfoToSound(index, Text(scene), factor);
}
void Stop(CBackgroundSounds& s, const char* name) { s.Stop(Text(name)); }
void UpdateSoundsVolume(CBackgroundSounds& s, const char* scene) { s.UpdateSoundsVolume(Text(scene)); }

} // namespace

void DeclareBackgroundSounds(NamespaceDeclaration& game)
{
    kxbind::i::ClassDeclaration<CBackgroundSounds> sounds("CBackgroundSounds");
    sounds.Function("InsertSound", &InsertSound)
        .Function("AddSceneInfoToSound", &AddSceneInfoToSound)
        .Function("Stop", &Stop)
        .Method("Update", &CBackgroundSounds::Update)
        .Function("UpdateSoundsVolume", &UpdateSoundsVolume)
        .Method("ReplaySound", &CBackgroundSounds::ReplaySound)
        .Method("Init", &CBackgroundSounds::Init);
    game.AddClass(sounds);
    DeclareInstanceTable<CBackgroundSounds>(game, "g_BackgroundSounds");
}

} // namespace kx::bindings
