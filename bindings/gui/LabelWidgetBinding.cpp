// "CLabelWidget" in kx.gui with its counted pointer: a line or block of text in a font, justified.
#include "bindings/gui/GuiBinder.h"
#include "graphics/text/Font.h"
#include "gui/widgets/LabelWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using gui::CLabelWidget;

CLabelWidget* MakeLabel(graphics::CFont* font, const std::u16string& text, const gui::CBaseWidget::Id& id,
                        unsigned layer, int broadcastMask)
{
    return new CLabelWidget(font, text, id, int(layer), unsigned(broadcastMask));
}

} // namespace

void DeclareLabelWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<CLabelWidget> label("CLabelWidget");
    label.Base<gui::CWidget>()
        .Ctor<>()
        .Factory<&MakeLabel>()
        .Method("ResizeToFitText", &CLabelWidget::ResizeToFitText)
        .Method("SetText", &CLabelWidget::SetText)
        .Method("GetText", &CLabelWidget::GetText)
        .Method("SetJustifications", &CLabelWidget::SetJustifications)
        .Method("SetFontScale", &CLabelWidget::SetFontScale)
        .Method("SetWordBreak", &CLabelWidget::SetWordBreak);
    gui.AddClass(label);
    gui.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CLabelWidget>>("CLabelWidgetPtrT"));
}

} // namespace kx::bindings
