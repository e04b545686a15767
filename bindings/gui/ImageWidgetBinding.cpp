// "CImageWidget" in kx.gui: a picture by texture name or image, how it fills the widget, and its counted
// pointer "CImageWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/ImageWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using graphics::CImage;
using gui::CImageWidget;

// Publishes the image widget, with these stretch modes as constants of the class and not of the
// namespace: a script passes kx.gui.CImageWidget.StretchNo to SetStretchType. The picture can be
// given by Id or as a CImage, both on construction and later through SetImage.
constexpr kxbind::i::IntConstant kStretchTypes[] = {
    {"StretchMaximum", CImageWidget::StretchMaximum},
    {"StretchProportional", CImageWidget::StretchProportional},
    {"StretchOnlyDecrease", CImageWidget::StretchOnlyDecrease},
    {"StretchNo", CImageWidget::StretchNo},
};

} // namespace

void DeclareImageWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CImageWidget> image("CImageWidget");
    // Both constructors take four parameters and differ only in the first, so its type and not the
    // argument count tells them apart; the two SetImage rows are in the same position.
    image.Base<gui::CWidget>()
        .Constants(kStretchTypes)
        .Ctor<const Id&, const Id&, int, unsigned>()
        .Ctor<const CImage&, const Id&, int, unsigned>()
        .Method("SetImage", Overload<const Id&>(&CImageWidget::SetImage))
        .Method("SetImage", Overload<const CImage&>(&CImageWidget::SetImage))
        .Method("GetImage", ConstOverload<>(&CImageWidget::GetImage))
        .Method("GetImage", Overload<>(&CImageWidget::GetImage))
        .Method("SetStretchType", &CImageWidget::SetStretchType)
        .Method("GetStretchType", &CImageWidget::GetStretchType);
    scope.AddClass(image);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CImageWidget>>("CImageWidgetPtrT"));
}

} // namespace kx::bindings
