// qe.CSceneWidget: shows a scene and turns clicks into script calls. Scripts also reach it from a window's
// widgets with __cast.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "core/settings/Settings.h"
#include "gui/widgets/ButtonWidget.h"
#include "quest/Scene.h"
#include "quest/widgets/SceneWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {
// The templates are a settings group the widget loads from, not an optional one.
qe::CSceneWidget* MakeSceneWidget(const std::string& templateName, bool showBorder,
                                  const kx::core::CSettingsGroup& templates)
{
    // The group arrives by reference, so a script has to pass a real settings group, while the
    // constructor takes a pointer. Only the address is handed on here, and the new widget is
    // returned with no owner in this function.
    return new qe::CSceneWidget(templateName, showBorder, &templates);
}
} // namespace

// Fills a local declaration row by row and gives it to the scope once it is complete. Operations
// of a plain widget are not repeated, as CWidget is named as the base.
void DeclareSceneWidget(NamespaceDeclaration& scope)
{
    using qe::CSceneWidget;
    ClassDeclaration<CSceneWidget> cls("CSceneWidget");
    // The quoted names are what scripts look up, so spellings such as "RunMouseCickScript" and
    // "RunIventoryClickScript" have to stay as they are. The two setters that take placement
    // values, SetInitPos and SetTransformationMatrix, go through InPixelRange; their getters are
    // bound directly.
    cls.Base<kx::gui::CWidget>()
        .Ctor<>()
        .Factory<&MakeSceneWidget>()
        .Method("SetScene", &CSceneWidget::SetScene)
        .Method("GetScene", &CSceneWidget::GetScene)
        .Method("CloseChildScenes", &CSceneWidget::CloseChildScenes)
        .Method("CloseChildSceneById", &CSceneWidget::CloseChildSceneById)
        .Method("GetSceneId", &CSceneWidget::GetSceneId)
        .Method("RunMouseCickScript", &CSceneWidget::RunMouseCickScript)
        .Method("RunIventoryClickScript", &CSceneWidget::RunIventoryClickScript)
        .Method("OnMouseDown", &CSceneWidget::OnMouseDown)
        .Method("OnMouseUp", &CSceneWidget::OnMouseUp)
        .Method("SetInitPos", kxbind::i::InPixelRange(&CSceneWidget::SetInitPos))
        .Method("GetInitPos", &CSceneWidget::GetInitPos)
        .Method("SetCloseButtonText", &CSceneWidget::SetCloseButtonText)
        .Method("UpdateCloseButtonPos", &CSceneWidget::UpdateCloseButtonPos)
        .Method("DisableCloseButton", &CSceneWidget::DisableCloseButton)
        .Method("IsDead", &CSceneWidget::IsDead)
        .Method("SetTransformationMatrix", kxbind::i::InPixelRange(&CSceneWidget::SetTransformationMatrix))
        .Method("GetTransformationMatrix", &CSceneWidget::GetTransformationMatrix)
        .Function("GetCloseButton", kx::bindings::NonConst<&CSceneWidget::GetCloseButton>)
        .Method("UpdateFocusedObject", &CSceneWidget::UpdateFocusedObject);
    scope.AddClass(cls);
}

} // namespace kx::bindings
