// "CImageWidget" in kx.gui with its counted pointer: a picture by texture name or image, and how it stretches.
#include "bindings/gui/GraphicsRows.h"
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ImageWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using gui::CImageWidget;
using Id = gui::CBaseWidget::Id;

constexpr kxbind::i::IntConstant kStretches[] = {
    {"StretchMaximum", CImageWidget::StretchMaximum},
    {"StretchProportional", CImageWidget::StretchProportional},
    {"StretchOnlyDecrease", CImageWidget::StretchOnlyDecrease},
    {"StretchNo", CImageWidget::StretchNo},
};

CImageWidget* FromTexture(const Id& texture, const Id& id, unsigned layer, int broadcastMask)
{
    return new CImageWidget(texture, id, int(layer), unsigned(broadcastMask));
}
CImageWidget* FromImage(const graphics::CImage& image, const Id& id, unsigned layer, int broadcastMask)
{
    return new CImageWidget(image, id, int(layer), unsigned(broadcastMask));
}

} // namespace

void DeclareImageWidget(kxbind::i::NamespaceDeclaration& gui)
{
    using SetByName = void (CImageWidget::*)(const Id&);
    using SetByImage = void (CImageWidget::*)(const graphics::CImage&);
    using ConstImage = const graphics::CImage& (CImageWidget::*)() const;
    using Image = graphics::CImage& (CImageWidget::*)();
    kxbind::i::ClassDeclaration<CImageWidget> image("CImageWidget");
    image.Base<gui::CWidget>().Constants(kStretches).Factory<&FromTexture>();
    if (IsBoundByGraphics<graphics::CImage>())
        image.Factory<&FromImage>();
    image.Method("SetImage", static_cast<SetByName>(&CImageWidget::SetImage));
    if (IsBoundByGraphics<graphics::CImage>())
        image.Method("SetImage", static_cast<SetByImage>(&CImageWidget::SetImage));
    image.Method("GetImage", static_cast<ConstImage>(&CImageWidget::GetImage))
        .Method("GetImage", static_cast<Image>(&CImageWidget::GetImage))
        .Method("SetStretchType", &CImageWidget::SetStretchType)
        .Method("GetStretchType", &CImageWidget::GetStretchType);
    gui.AddClass(image);
    gui.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CImageWidget>>("CImageWidgetPtrT"));
}

} // namespace kx::bindings
