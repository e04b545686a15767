// qe.CLevel: one level of the quest, its scenes and its two scripts. Clone gives the script a copy it owns.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/QuestIterator.h"
#include "core/settings/Settings.h"
#include "core/xml/XmlElement.h"
#include "quest/Level.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::Adopt;
using kxbind::i::ClassDeclaration;
using kxbind::i::IntConstant;

namespace {

using qe::CLevel;

// The copy shares the scenes of the level given, which is taken by value as the engine's copy constructor
// takes it: a read-only level fits no constructor.
CLevel* CopyLevel(CLevel other) { return new CLevel(other); }
CLevel* Clone(CLevel& level) { return level.Clone(); }

constexpr IntConstant kConstants[] = {
    {"ScriptLevel", CLevel::ScriptLevel},
    {"ScriptStart", CLevel::ScriptStart},
    {"ScriptCount", CLevel::ScriptCount},
};

// A scene or object id that is not there gives nil: the look-up is named, not only the later use of the nil.
qe::CScene* GetSceneById(CLevel& level, const qe::ObjectId& id)
{
    if (qe::CScene* scene = level.GetSceneById(id))
        return scene;
    NoteMissingQuestId("GetSceneById", "scene", id, "level", level.GetId(), level.GetScenes());
    return nullptr;
}

qe::CBaseSceneObject* FindObjectById(CLevel& level, const qe::ObjectId& sceneId, const qe::ObjectId& objectId,
                                     bool inGroups, bool withRemoved)
{
    // A scene that is not there is refused with a box by the level itself.
    if (const qe::CScene* scene = level.GetSceneById(sceneId))
        return FindSceneObject(*scene, objectId, inGroups, withRemoved);
    return level.FindObjectById(sceneId, objectId, inGroups, withRemoved);
}

} // namespace

void DeclareLevel(NamespaceDeclaration& scope)
{
    namespace walks = kx::bindings;
    using List = CLevel::SceneList;
    ClassDeclaration<CLevel> cls("CLevel");
    cls.Base<qe::CTreeNode>()
        .Ctor<>()
        .Factory<&CopyLevel>(nullptr, true)
        .Function("GetSceneById", &GetSceneById)
        .Function("Clone", &Clone, Adopt(-1))
        .Method("UpdateLinks", &CLevel::UpdateLinks)
        .Method("EnumScenes", &CLevel::EnumScenes)
        .Method("GetId", &CLevel::GetId)
        .Method("SetId", &CLevel::SetId)
        .Method("InsertScene", &CLevel::InsertScene)
        .Method("RemoveScene", &CLevel::RemoveScene)
        .Function("GetScenes", &walks::Walk<CLevel, List, &CLevel::GetScenes>)
        .Function("GetScenes", &walks::ConstWalk<CLevel, List, &CLevel::GetScenes>)
        .Method("RemoveObject", &CLevel::RemoveObject)
        .Function("GetLuaScript", kx::bindings::NonConst<&CLevel::GetLuaScript>)
        .Method("SetLuaScript", &CLevel::SetLuaScript)
        .Method("RunStartLevelScript", &CLevel::RunStartLevelScript)
        .Method("RunLevelScript", &CLevel::RunLevelScript)
        .Method("SetShowChildSceneAreas", &CLevel::SetShowChildSceneAreas)
        .Method("GetShowChildSceneAreas", &CLevel::GetShowChildSceneAreas)
        .Method("UpdateHint", &CLevel::UpdateHint)
        .Method("UpdateFocusedObject", &CLevel::UpdateFocusedObject)
        .Method("GetFocusedObject", &CLevel::GetFocusedObject)
        .Function("FindObjectById", &FindObjectById)
        .Method("Load", &CLevel::Load)
        .Method("Save", &CLevel::Save)
        .Method("ClearObjectsList", &CLevel::ClearObjectsList)
        .Constants(kConstants);
    scope.AddClass(cls);
}

} // namespace kx::bindings
