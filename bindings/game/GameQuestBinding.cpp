// "CGameQuest" in "game": scripts make their own quest readers and ask them for levels by id.
#include "bindings/game/GameDeclarers.h"
#include "game/quest/GameQuest.h"
#include "quest/Level.h"

namespace kx::bindings {

void DeclareGameQuest(NamespaceDeclaration& game)
{
    kxbind::i::ClassDeclaration<game::CGameQuest> quest("CGameQuest");
    quest.Ctor<>()
        .Method("Load", &game::CGameQuest::Load)
        .Method("GetLevelById", &game::CGameQuest::GetLevelById)
        .Method("Clear", &game::CGameQuest::Clear);
    game.AddClass(quest);
}

} // namespace kx::bindings
