// qe.CScene: one picture of a level. Scripts walk its objects, areas and clickable things, and insert and remove
// objects; the two pairs of area queries are declared with it.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/QuestIterator.h"
#include "graphics/Renderer.h"
#include "quest/Level.h"
#include "quest/Scene.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::IntConstant;

namespace {

using qe::CScene;

constexpr IntConstant kConstants[] = {
    {"FlagMainScene", CScene::FlagMainScene},
    {"FlagSceneInNewWindow", CScene::FlagSceneInNewWindow},
};

// The flags cross as the scene's own enumeration, as the constants above give them.
void RaiseFlag(CScene& scene, CScene::Flags flag) { scene.RaiseFlag(flag); }
void ClearFlag(CScene& scene, CScene::Flags flag) { scene.ClearFlag(flag); }
bool ReadFlag(const CScene& scene, CScene::Flags flag) { return scene.ReadFlag(flag); }
// The copy is the script's: nothing else counts it.
CScene* Clone(CScene& scene) { return scene.Clone(); }

qe::CBaseSceneObject* FindObjectById(CScene& scene, const qe::ObjectId& id, bool inGroups, bool withRemoved)
{
    return FindSceneObject(scene, id, inGroups, withRemoved);
}

} // namespace

qe::CBaseSceneObject* FindSceneObject(const CScene& scene, const qe::ObjectId& id, bool inGroups, bool withRemoved)
{
    if (qe::CBaseSceneObject* found = scene.FindObjectById(id, inGroups, withRemoved))
        return found;
    // A thing already found is still in the scene, flagged removed: "no object" would send the maker hunting for a
    // spelling that is right. The nil stays, as the look-up asked to pass over found things.
    if (!withRemoved && scene.FindObjectById(id, inGroups, true)) {
        kxbind::i::NoteMissingId(
            "quest",
            "FindObjectById: object \"" + std::string(id.view()) + "\" in scene \"" +
                std::string(scene.GetId().view()) +
                "\" is already found (flagged removed): it is passed over; withRemoved=true finds it",
            id.view(), {}, "closest");
        return nullptr;
    }
    NoteMissingQuestId("FindObjectById", "object", id, "scene", scene.GetId(), scene.GetChilds());
    return nullptr;
}

void DeclareScene(NamespaceDeclaration& scope)
{
    namespace walks = kx::bindings;
    using List = CScene::ObjectList;
    ClassDeclaration<CScene> cls("CScene");
    cls.Base<qe::CTreeNode>()
        .Ctor<>()
        .Method("RunSceneScript", &CScene::RunSceneScript)
        .Function("Clone", &Clone, kxbind::i::Adopt(-1))
        .Method("Draw", &CScene::Draw)
        .Method("DrawInEditor", &CScene::DrawInEditor)
        .Method("DrawGame", &CScene::DrawGame)
        .Method("Update", &CScene::Update)
        .Method("GetOffset", &CScene::GetOffset)
        .Method("GetId", &CScene::GetId)
        .Method("UpdateTotalChildList", &CScene::UpdateTotalChildList)
        .Method("InsertObject", &CScene::InsertObject)
        .Method("EnumObjects", &CScene::EnumObjects)
        .Function("GetObjects", &walks::Walk<CScene, List, &CScene::GetObjects>)
        .Function("GetObjects", &walks::ConstWalk<CScene, List, &CScene::GetObjects>)
        .Method("RemoveObject", &CScene::RemoveObject)
        .Function("FindObjectById", &FindObjectById)
        .Method("EnumChilds", &CScene::EnumChilds)
        .Function("GetChilds", &walks::Walk<CScene, List, &CScene::GetChilds>)
        .Function("GetChilds", &walks::ConstWalk<CScene, List, &CScene::GetChilds>)
        .Method("EnumAreas", &CScene::EnumAreas)
        .Function("GetAreas", &walks::Walk<CScene, List, &CScene::GetAreas>)
        .Function("GetAreas", &walks::ConstWalk<CScene, List, &CScene::GetAreas>)
        .Method("InsertArea", &CScene::InsertArea)
        .Method("RemoveArea", &CScene::RemoveArea)
        .Method("SetId", &CScene::SetId)
        .Method("SetSize", kxbind::i::InPixelRange(&CScene::SetSize))
        .Method("GetSize", &CScene::GetSize)
        .Method("SetOffset", kxbind::i::InPixelRange(&CScene::SetOffset))
        .Function("RaiseFlag", &RaiseFlag)
        .Function("ClearFlag", &ClearFlag)
        .Function("ReadFlag", &ReadFlag)
        .Method("GetFlags", &CScene::GetFlags)
        .Method("SetFlags", &CScene::SetFlags)
        .Function("GetScript", kx::bindings::NonConst<&CScene::GetScript>)
        .Method("SetScript", &CScene::SetScript)
        .Method("GetGroupId", &CScene::GetGroupId)
        .Method("SetGroupId", &CScene::SetGroupId)
        .Method("GetParentLevel", &CScene::GetParentLevel)
        .Method("SetParentLevel", &CScene::SetParentLevel)
        .Function("IsContentObject", kx::bindings::NonConst<&CScene::IsContentObject>)
        .Function("IsContentArea", kx::bindings::NonConst<&CScene::IsContentArea>)
        .Function("CoverAt", kx::bindings::NonConst<&CScene::CoverAt>)
        .Constants(kConstants);
    scope.AddClass(cls);
}

} // namespace kx::bindings
