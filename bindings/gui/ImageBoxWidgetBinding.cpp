// "CImageBoxWidget" in kx.gui: the framed picture that keeps the pointer from what lies under it, made like an
// image widget, and its counted pointer "CImageBoxWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/ImageBoxWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareImageBoxWidget(NamespaceDeclaration& scope)
{
    using gui::CImageBoxWidget;
    kxbind::i::ClassDeclaration<CImageBoxWidget> box("CImageBoxWidget");
    box.Base<gui::CWidget>()
        .Ctor<>()
        .Ctor<const Id&, const Id&, int, unsigned>()
        .Ctor<const graphics::CImage&, const Id&, int, unsigned>()
        .Method("GetFrameImage", &CImageBoxWidget::GetFrameImage);
    scope.AddClass(box);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CImageBoxWidget>>("CImageBoxWidgetPtrT"));
}

} // namespace kx::bindings
