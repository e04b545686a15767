// qe.CLevel: one level of the quest, its scenes and its two scripts. Clone gives the script a copy it owns.
#include "bindings/quest/QuestDeclarers.h"
#include "bindings/quest/QuestIterator.h"
#include "quest/Level.h"
#include "script/Bind.h"

namespace kxbind::i {

namespace {

using qe::CLevel;

CLevel* CopyLevel(const CLevel& other) { return other.Clone(); }
CLevel* Clone(CLevel& level) { return level.Clone(); }

constexpr IntConstant kConstants[] = {
    {"ScriptLevel", CLevel::ScriptLevel},
    {"ScriptStart", CLevel::ScriptStart},
    {"ScriptCount", CLevel::ScriptCount},
};

} // namespace

GenericClass* DeclareLevel(const char* name)
{
    namespace walks = kx::bindings;
    using List = CLevel::SceneList;
    ClassDeclaration<CLevel> cls(name);
    cls.Base<qe::CTreeNode>()
        .Ctor<>()
        .Factory<&CopyLevel>(nullptr, true)
        .Method("GetId", &CLevel::GetId)
        .Method("EnumScenes", &CLevel::EnumScenes)
        .Method("GetSceneById", &CLevel::GetSceneById)
        .Function("GetScenes", &walks::Walk<CLevel, List, &CLevel::GetScenes>)
        .Function("GetScenes", &walks::ConstWalk<CLevel, List, &CLevel::GetScenes>)
        .Method("InsertScene", &CLevel::InsertScene)
        .Function("Clone", &Clone, Adopt(-1))
        .Method("RunLevelScript", &CLevel::RunLevelScript)
        .Method("RunStartLevelScript", &CLevel::RunStartLevelScript)
        .Method("GetFocusedObject", &CLevel::GetFocusedObject)
        .Constants(kConstants);
    return cls;
}

} // namespace kxbind::i
