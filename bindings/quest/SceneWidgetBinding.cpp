// qe.CSceneWidget: shows a scene and turns clicks into script calls. Scripts also reach it from a window's
// widgets with __cast.
#include "bindings/quest/QuestDeclarers.h"
#include "core/Settings.h"
#include "quest/Scene.h"
#include "quest/SceneWidget.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareSceneWidget(const char* name)
{
    using qe::CSceneWidget;
    ClassDeclaration<CSceneWidget> cls(name);
    cls.Base<kx::gui::CWidget>()
        .Ctor<>()
        .Ctor<const std::string&, bool, const kx::core::CSettingsGroup*>()
        .Method("GetScene", &CSceneWidget::GetScene)
        .Method("SetScene", &CSceneWidget::SetScene)
        .Method("IsDead", &CSceneWidget::IsDead)
        .Method("UpdateFocusedObject", &CSceneWidget::UpdateFocusedObject)
        .Method("RunIventoryClickScript", &CSceneWidget::RunIventoryClickScript);
    return cls;
}

} // namespace kxbind::i
