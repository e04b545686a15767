// qe.CAlphaImageWidget: the toolkit's image widget, enabled from the start; built as the image widget is.
#include "bindings/quest/QuestDeclarers.h"
#include "graphics/texture/Image.h"
#include "quest/widgets/AlphaImageWidget.h"
#include "script/Bind.h"

namespace kxbind::i {

void DeclareAlphaImageWidget(NamespaceDeclaration& scope)
{
    using qe::CAlphaImageWidget;
    using Id = CAlphaImageWidget::Id;
    ClassDeclaration<CAlphaImageWidget> cls("CAlphaImageWidget");
    // Its declared base is the image widget; in a state where that has no script face yet, the widget it builds on.
    CHost* host = CHost::GetDeclarationHost();
    if (host && host->FindGenericClass(ClassKey<kx::gui::CImageWidget>()))
        cls.Base<kx::gui::CImageWidget>();
    else
        cls.Base<kx::gui::CWidget>();
    cls.Ctor<const Id&, const Id&, int, unsigned>().Ctor<const kx::graphics::CImage&, const Id&, int, unsigned>();
    scope.AddClass(cls);
}

} // namespace kxbind::i
