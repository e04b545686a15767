#include "bindings/game/GameBinder.h"

#include "bindings/game/GameDeclarers.h"
#include "script/Lua.h"

namespace kx::bindings {

namespace {

using kxbind::CHost;

// Runs inside the caller's declaration bracket.
void BindGameCommonToLua(lua::CLua& lua)
{
    NamespaceDeclaration* game = CHost::CreateNamespaceDeclaration("game");
    NamespaceDeclaration* misc = CHost::CreateNamespaceDeclaration("misc");
    DeclareTrackManager(*game);
    DeclareApp(*game);
    DeclareGameQuest(*game);
    DeclareProfileAchievementsStats(*game);
    DeclareProfile(*game);
    DeclareProfileManager(*game);
    DeclareCommonFunctions(*game, *misc);
    game->AddNamespace(misc);
    lua.RegisterNamespace(game);
}

} // namespace

void QEBindGame(lua::CLua& lua)
{
    lua.BeginDeclaration();
    BindGameCommonToLua(lua);
    NamespaceDeclaration* game = CHost::CreateNamespaceDeclaration("game");
    NamespaceDeclaration* misc = CHost::CreateNamespaceDeclaration("misc");
    DeclareStateFunctions(*game, *misc);
    DeclareDificultyConstants(*game);
    DeclareBackgroundSounds(*game);
    game->AddNamespace(misc);
    lua.RegisterNamespace(game);
    lua.EndDeclaration();
}

void BindGameToLua(lua::CLua& lua)
{
    lua.BeginDeclaration();
    lua.RegisterGenericFunction(kxbind::i::DeclareFunction("__QEBindGame", &QEBindGame));
    BindGameCommonToLua(lua);
    NamespaceDeclaration* game = CHost::CreateNamespaceDeclaration("game");
    NamespaceDeclaration* misc = CHost::CreateNamespaceDeclaration("misc");
    DeclareMainFunctions(*game, *misc);
    game->AddNamespace(misc);
    DeclareGameOptions(*game);
    DeclareRecordTable(*game);
    lua.RegisterNamespace(game);
    lua.EndDeclaration();
}

} // namespace kx::bindings
