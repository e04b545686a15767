/*
 * Builds the script tree kx.replay from the two replay classes and two small namespaces, each with
 * an Instance function that gives scripts the engine's own recorder or player. The tree is put
 * together from the inside out and registered in one piece.
 */
#include "bindings/replay/ReplayBinder.h"

#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

namespace {

replay::CRecord& RecordInstance() { return replay::CRecord::Instance(); }

replay::CPlayback& PlaybackInstance() { return replay::CPlayback::Instance(); }

} // namespace

void BindReplay(lua::CLua& lua)
{
    using kxbind::i::DeclareFunction;
    // Registration has to happen between BeginDeclaration and EndDeclaration, so the whole tree is
    // built inside this bracket.
    lua.BeginDeclaration();
    NamespaceDeclaration* record = kxbind::CHost::CreateNamespaceDeclaration("g_Record");
    record->AddFunction(DeclareFunction("Instance", &RecordInstance));
    NamespaceDeclaration* playback = kxbind::CHost::CreateNamespaceDeclaration("g_Playback");
    playback->AddFunction(DeclareFunction("Instance", &PlaybackInstance));
    NamespaceDeclaration* replayNs = kxbind::CHost::CreateNamespaceDeclaration("replay");
    bindings::DeclareRecord(*replayNs);
    replayNs->AddNamespace(record);
    bindings::DeclarePlayback(*replayNs);
    replayNs->AddNamespace(playback);
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(replayNs);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
