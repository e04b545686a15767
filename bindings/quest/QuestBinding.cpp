// qe.CQuest: the whole quest as a tree of levels. A copy is deep: its levels are copies, not shared.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestDeclarers.h"
#include "bindings/quest/QuestIterator.h"
#include "quest/Quest.h"
#include "script/Bind.h"

namespace kxbind::i {

namespace {

using qe::CQuest;

CQuest* CopyQuest(const CQuest& other)
{
    auto* copy = new CQuest();
    const qe::CLevel* after = nullptr;
    for (const qe::CLevelPtrT& level : other.GetLevels()) {
        qe::CLevelPtrT clone(level->Clone());
        copy->InsertLevel(clone, const_cast<qe::CLevel*>(after));
        after = clone.get();
    }
    return copy;
}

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

} // namespace kxbind::i
