// "CSceneWidget" and "CObjectsBoxWidget" in qe, and "AsObjectsBoxWidget", which finds the inventory strip among a
// window's widgets.
#include "bindings/quest/QuestBinder.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/SceneWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using qe::CObjectsBoxWidget;
using qe::CSceneWidget;

CObjectsBoxWidget* AsObjectsBoxWidget(gui::CWidget* widget) { return dynamic_cast<CObjectsBoxWidget*>(widget); }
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
    qe.AddFunction(kxbind::i::DeclareFunction("AsObjectsBoxWidget", &AsObjectsBoxWidget));
}

} // namespace kx::bindings
