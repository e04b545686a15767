// "CSceneWidget" and "CObjectsBoxWidget" in qe (scripts reach them from a window's widgets with __cast), and
// "PlayLevel", which asks the game to open a level of the quest.
#include "bindings/quest/QuestBinder.h"
#include "quest/LevelScripts.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/SceneWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using qe::CObjectsBoxWidget;
using qe::CSceneWidget;

bool PlayLevel(const char* id) { return qe::RequestLevel(id ? id : ""); }
void SetObjectsBox(CObjectsBoxWidget& w, qe::CObjectsBox* box) { w.SetObjectsBox(box); }

} // namespace

void DeclareQuestWidgets(kxbind::i::NamespaceDeclaration& qe)
{
    kxbind::i::ClassDeclaration<CSceneWidget> scene("CSceneWidget");
    scene.Base<gui::CWidget>()
        .Method("GetScene", &CSceneWidget::GetScene)
        .Method("SetScene", &CSceneWidget::SetScene)
        .Method("IsDead", &CSceneWidget::IsDead)
        .Method("UpdateFocusedObject", &CSceneWidget::UpdateFocusedObject)
        .Method("RunIventoryClickScript", &CSceneWidget::RunIventoryClickScript);
    qe.AddClass(scene);

    kxbind::i::ClassDeclaration<CObjectsBoxWidget> box("CObjectsBoxWidget");
    box.Base<gui::CWidget>()
        .Function("SetObjectsBox", &SetObjectsBox)
        .Method("GetObjectsBox", &CObjectsBoxWidget::GetObjectsBox)
        .Method("GetOverObject", &CObjectsBoxWidget::GetOverObject)
        .Method("GetSelectedObject", &CObjectsBoxWidget::GetSelectedObject);
    qe.AddClass(box);
    qe.AddFunction(kxbind::i::DeclareFunction("PlayLevel", &PlayLevel));
}

} // namespace kx::bindings
