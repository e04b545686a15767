// "CBackgroundSounds" in "game", and "game.g_BackgroundSounds.Instance". Names come in as Lua strings.
#include "game/sound/BackgroundSounds.h"
#include "script/Bind.h"

#include <string>

namespace kx::bindings {

namespace {

using game::CBackgroundSounds;

std::string Text(const char* text) { return text ? text : ""; }

CBackgroundSounds* Instance() { return &CBackgroundSounds::Instance(); }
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

void DeclareBackgroundSounds(kxbind::i::NamespaceDeclaration& game)
{
    kxbind::i::ClassDeclaration<CBackgroundSounds> sounds("CBackgroundSounds");
    sounds.Method("Init", &CBackgroundSounds::Init)
        .Method("Update", &CBackgroundSounds::Update)
        .Function("InsertSound", &InsertSound)
        .Function("AddSceneInfoToSound", &AddSceneInfoToSound)
        .Function("Stop", &Stop)
        .Function("UpdateSoundsVolume", &UpdateSoundsVolume)
        .Method("ReplaySound", &CBackgroundSounds::ReplaySound);
    game.AddClass(sounds);
    kxbind::i::NamespaceDeclaration* holder = kxbind::CHost::CreateNamespaceDeclaration("g_BackgroundSounds");
    holder->AddFunction(kxbind::i::DeclareFunction("Instance", &Instance));
    game.AddNamespace(holder);
}

} // namespace kx::bindings
