/*
 * Fills the script table "game" in two variants that share a common part. BindGame adds the main
 * state's declarations and the global through which a script runs QEBindGame for another state.
 * Each variant opens one declaration bracket, registers the shared table inside it, then registers
 * a second table also named "game", so the code counts on tables of one name being joined.
 */
#include "bindings/game/GameBinder.h"

#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

namespace {

using kxbind::CHost;

// Runs inside the caller's declaration bracket.
void BindGameCommonToLua(lua::CLua& lua)
{
    NamespaceDeclaration* game = CHost::CreateNamespaceDeclaration("game");
    DeclareTrackManager(*game);
    DeclareApp(*game);
    DeclareGameQuest(*game);
    DeclareProfileAchievementsStats(*game);
    DeclareProfile(*game);
    DeclareProfileManager(*game);
    DeclareCommonFunctions(*game);
    lua.RegisterNamespace(game);
}

} // namespace

void QEBindGame(lua::CLua& lua)
{
    lua.BeginDeclaration();
    BindGameCommonToLua(lua);
    NamespaceDeclaration* game = CHost::CreateNamespaceDeclaration("game");
    DeclareStateFunctions(*game);
    // Adds nothing where the options class is already declared on this state, so its methods there
    // are kept.
    DeclareDificultyConstants(*game);
    DeclareBackgroundSounds(*game);
    lua.RegisterNamespace(game);
    lua.EndDeclaration();
}

void BindGame(lua::CLua& lua)
{
    lua.BeginDeclaration();
    lua.RegisterGenericFunction(kxbind::i::DeclareFunction("__QEBindGame", &QEBindGame));
    BindGameCommonToLua(lua);
    NamespaceDeclaration* game = CHost::CreateNamespaceDeclaration("game");
    DeclareMainFunctions(*game);
    DeclareGameOptions(*game);
    DeclareRecordTable(*game);
    lua.RegisterNamespace(game);
    lua.EndDeclaration();
}

} // namespace kx::bindings
