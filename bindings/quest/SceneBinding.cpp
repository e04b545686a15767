// qe.CScene: one picture of a level. Scripts walk its objects, areas and clickable things, and insert and remove
// objects; the two pairs of area queries are declared with it.
#include "bindings/quest/QuestDeclarers.h"
#include "bindings/quest/QuestIterator.h"
#include "quest/Level.h"
#include "quest/Scene.h"
#include "script/Bind.h"

namespace kxbind::i {

namespace {

using qe::CScene;

constexpr IntConstant kConstants[] = {
    {"FlagMainScene", CScene::FlagMainScene},
    {"FlagSceneInNewWindow", CScene::FlagSceneInNewWindow},
};

} // namespace

GenericClass* DeclareScene(const char* name)
{
    namespace walks = kx::bindings;
    using List = CScene::ObjectList;
    ClassDeclaration<CScene> cls(name);
    cls.Base<qe::CTreeNode>()
        .Ctor<>()
        .Method("GetId", &CScene::GetId)
        .Method("SetId", &CScene::SetId)
        .Method("InsertObject", &CScene::InsertObject)
        .Method("RemoveObject", &CScene::RemoveObject)
        .Method("InsertArea", &CScene::InsertArea)
        .Method("RemoveArea", &CScene::RemoveArea)
        .Method("EnumObjects", &CScene::EnumObjects)
        .Method("EnumAreas", &CScene::EnumAreas)
        .Method("EnumChilds", &CScene::EnumChilds)
        .Function("GetObjects", &walks::Walk<CScene, List, &CScene::GetObjects>)
        .Function("GetObjects", &walks::ConstWalk<CScene, List, &CScene::GetObjects>)
        .Function("GetAreas", &walks::Walk<CScene, List, &CScene::GetAreas>)
        .Function("GetAreas", &walks::ConstWalk<CScene, List, &CScene::GetAreas>)
        .Function("GetChilds", &walks::Walk<CScene, List, &CScene::GetChilds>)
        .Function("GetChilds", &walks::ConstWalk<CScene, List, &CScene::GetChilds>)
        .Method("UpdateTotalChildList", &CScene::UpdateTotalChildList)
        .Method("GetParentLevel", &CScene::GetParentLevel)
        .Method("RunSceneScript", &CScene::RunSceneScript)
        .Method("Clone", &CScene::Clone)
        .Constants(kConstants);
    return cls;
}

} // namespace kxbind::i
