// "CTrackManager" in "game", and "game.g_TrackManager.Instance". Group ids come in as Lua strings.
#include "game/sound/TrackManager.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using game::CTrackManager;

CTrackManager* Instance() { return &CTrackManager::Instance(); }
void SetActiveGroup(CTrackManager& m, const char* id) { m.SetActiveGroup(CTrackManager::Name(id ? id : "")); }
void ReplayGroup(CTrackManager& m, const char* id) { m.ReplayGroup(CTrackManager::Name(id ? id : "")); }

} // namespace

void DeclareTrackManager(kxbind::i::NamespaceDeclaration& game)
{
    kxbind::i::ClassDeclaration<CTrackManager> tracks("CTrackManager");
    tracks.Method("InitTracks", &CTrackManager::InitTracks)
        .Function("SetActiveGroup", &SetActiveGroup)
        .Function("ReplayGroup", &ReplayGroup);
    game.AddClass(tracks);
    kxbind::i::NamespaceDeclaration* holder = kxbind::CHost::CreateNamespaceDeclaration("g_TrackManager");
    holder->AddFunction(kxbind::i::DeclareFunction("Instance", &Instance));
    game.AddNamespace(holder);
}

} // namespace kx::bindings
