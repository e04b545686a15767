// qe.CQuest: the whole quest as a tree of levels. A copy is deep: its levels are copies, not shared.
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

} // namespace

GenericClass* DeclareQuest(const char* name)
{
    namespace walks = kx::bindings;
    using List = CQuest::LevelList;
    ClassDeclaration<CQuest> cls(name);
    cls.Base<qe::CTreeNode>()
        .Ctor<>()
        .Factory<&CopyQuest>(nullptr, true)
        .Method("EnumLevels", &CQuest::EnumLevels)
        .Function("GetLevels", &walks::Walk<CQuest, List, &CQuest::GetLevels>)
        .Function("GetLevels", &walks::ConstWalk<CQuest, List, &CQuest::GetLevels>);
    return cls;
}

} // namespace kxbind::i
