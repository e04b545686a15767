// qe.CObjectsBoxWidget: shows an inventory box; it keeps a counted reference to the box it is given.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "quest/ObjectsBox.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareObjectsBoxWidget(NamespaceDeclaration& scope)
{
    using qe::CObjectsBoxWidget;
    ClassDeclaration<CObjectsBoxWidget> cls("CObjectsBoxWidget");
    cls.Base<kx::gui::CWidget>()
        .Ctor<>()
        .Function(
            "SetObjectsBox", +[](CObjectsBoxWidget& w, qe::CObjectsBox* box) { w.SetObjectsBox(box); })
        .Method("GetObjectsBox", &CObjectsBoxWidget::GetObjectsBox)
        .Function("GetOverObject", kx::bindings::NonConst<&CObjectsBoxWidget::GetOverObject>)
        .Function("GetSelectedObject", kx::bindings::NonConst<&CObjectsBoxWidget::GetSelectedObject>);
    scope.AddClass(cls);
}

} // namespace kx::bindings
