#include "bindings/game/GameBinder.h"

#include "script/Bind.h"
#include "script/Lua.h"

namespace kx::bindings {

void DeclareTrackManager(kxbind::i::NamespaceDeclaration& game);
void DeclareBackgroundSounds(kxbind::i::NamespaceDeclaration& game);
void DeclareGameFunctions(kxbind::i::NamespaceDeclaration& game);
void DeclareGameQuest(kxbind::i::NamespaceDeclaration& game);

void BindGame(lua::CLua& lua)
{
    lua.BeginDeclaration();
    kxbind::i::NamespaceDeclaration* game = kxbind::CHost::CreateNamespaceDeclaration("game");
    DeclareTrackManager(*game);
    DeclareBackgroundSounds(*game);
    DeclareGameFunctions(*game);
    DeclareGameQuest(*game);
    lua.RegisterNamespace(game);
    lua.EndDeclaration();
}

} // namespace kx::bindings
