// qe.CObjectsBoxWidget: shows an inventory box; it keeps a counted reference to the box it is given.
#include "bindings/quest/QuestDeclarers.h"
#include "quest/ObjectsBox.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "script/Bind.h"

namespace kxbind::i {

void DeclareObjectsBoxWidget(NamespaceDeclaration& scope)
{
    using qe::CObjectsBoxWidget;
    ClassDeclaration<CObjectsBoxWidget> cls("CObjectsBoxWidget");
    cls.Base<kx::gui::CWidget>()
        .Ctor<>()
        .Function(
            "SetObjectsBox", +[](CObjectsBoxWidget& w, qe::CObjectsBox* box) { w.SetObjectsBox(box); })
        .Method("GetObjectsBox", &CObjectsBoxWidget::GetObjectsBox)
        .Method("GetOverObject", &CObjectsBoxWidget::GetOverObject)
        .Method("GetSelectedObject", &CObjectsBoxWidget::GetSelectedObject);
    scope.AddClass(cls);
}

} // namespace kxbind::i
