// qe.CAlphaImageWidget: the toolkit's image widget, enabled from the start; built as the image widget is.
#include "bindings/quest/QuestBinder.h"
#include "graphics/texture/Image.h"
#include "quest/widgets/AlphaImageWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::ClassDeclaration;
using kxbind::i::ClassKey;

namespace {
using qe::CAlphaImageWidget;
using Id = CAlphaImageWidget::Id;
// The layer comes as an unsigned number and the broadcast mask as an int, as the class declares them.
CAlphaImageWidget* FromTexture(const Id& textureName, const Id& id, unsigned layer, int broadcastMask)
{
    return new CAlphaImageWidget(textureName, id, int(layer), unsigned(broadcastMask));
}
CAlphaImageWidget* FromImage(const kx::graphics::CImage& image, const Id& id, unsigned layer, int broadcastMask)
{
    return new CAlphaImageWidget(image, id, int(layer), unsigned(broadcastMask));
}
} // namespace

void DeclareAlphaImageWidget(NamespaceDeclaration& scope)
{
    ClassDeclaration<CAlphaImageWidget> cls("CAlphaImageWidget");
    // Its declared base is the image widget; in a state where that has no script face yet, the widget it builds on.
    CHost* host = CHost::GetDeclarationHost();
    if (host && host->FindGenericClass(ClassKey<kx::gui::CImageWidget>()))
        cls.Base<kx::gui::CImageWidget>();
    else
        cls.Base<kx::gui::CWidget>();
    cls.Factory<&FromTexture>().Factory<&FromImage>();
    scope.AddClass(cls);
}

} // namespace kx::bindings
