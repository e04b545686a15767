// "CGameQuest" in "game": scripts make their own quest readers and ask them for levels by id.
#include "bindings/game/GameBinder.h"
#include "game/quest/GameQuest.h"
#include "quest/Level.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareGameQuest(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<game::CGameQuest> quest("CGameQuest");
    quest.Ctor<>()
        .Method("Load", &game::CGameQuest::Load)
        .Method("GetLevelById", &game::CGameQuest::GetLevelById)
        .Method("Clear", &game::CGameQuest::Clear);
    scope.AddClass(quest);
}

} // namespace kx::bindings
