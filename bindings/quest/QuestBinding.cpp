// qe.CQuest: the whole quest as a tree of levels. A copy shares the levels of the quest it copies.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/QuestIterator.h"
#include "quest/Quest.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using qe::CQuest;

// The copy shares the levels of the quest given (each held once more), which is taken by value as the engine's copy
// constructor takes it: a read-only quest fits no constructor.
CQuest* CopyQuest(CQuest other) { return new CQuest(other); }

// The quest document of the game; the path form stays the engine's own.
void Load(CQuest& quest) { quest.Load(std::string(CQuest::DocumentPath)); }
void Save(CQuest& quest, const std::u16string& path) { quest.Save(path); }

} // namespace

void DeclareQuest(NamespaceDeclaration& scope)
{
    namespace walks = kx::bindings;
    using List = CQuest::LevelList;
    ClassDeclaration<CQuest> cls("CQuest");
    cls.Base<qe::CTreeNode>()
        .Ctor<>()
        .Factory<&CopyQuest>(nullptr, true)
        .Function("Load", &Load)
        .Function("Save", &Save)
        .Method("EnumLevels", &CQuest::EnumLevels)
        .Method("InsertLevel", &CQuest::InsertLevel)
        .Method("RemoveLevel", &CQuest::RemoveLevel)
        .Function("GetLevelById", kx::bindings::NonConst<&CQuest::GetLevelById>)
        .Function("GetLevels", &walks::Walk<CQuest, List, &CQuest::GetLevels>)
        .Function("GetLevels", &walks::ConstWalk<CQuest, List, &CQuest::GetLevels>);
    scope.AddClass(cls);
}

} // namespace kx::bindings
