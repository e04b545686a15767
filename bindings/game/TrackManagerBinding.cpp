// "CTrackManager" in "game", and "game.g_TrackManager.Instance". Group ids come in as Lua or bound strings.
#include "bindings/game/GameBinder.h"
#include "bindings/game/InstanceTable.h"
#include "game/sound/TrackManager.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using game::CTrackManager;

// The engine takes its own Name type, so the wrapper builds one from the argument's characters for
// each call.
void SetActiveGroup(CTrackManager& m, kxbind::i::NameValue id) { m.SetActiveGroup(CTrackManager::Name(id.data)); }
void ReplayGroup(CTrackManager& m, kxbind::i::NameValue id) { m.ReplayGroup(CTrackManager::Name(id.data)); }

} // namespace

void DeclareTrackManager(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CTrackManager> tracks("CTrackManager");
    // InitTracks needs no argument conversion and is bound directly; the two group calls go
    // through the wrappers above.
    tracks.Method("InitTracks", &CTrackManager::InitTracks)
        .Function("SetActiveGroup", &SetActiveGroup)
        .Function("ReplayGroup", &ReplayGroup);
    // Without a constructor in the declaration, scripts reach the track manager through the
    // instance table.
    scope.AddClass(tracks);
    AddInstanceTable<CTrackManager>(scope, "g_TrackManager");
}

} // namespace kx::bindings
