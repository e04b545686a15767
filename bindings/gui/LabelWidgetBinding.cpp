// "CLabelWidget" in kx.gui: a line or block of text in a font, its justification, scale and word breaking, and
// its counted pointer "CLabelWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "graphics/text/Font.h"
#include "gui/widgets/LabelWidget.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using gui::CLabelWidget;

// Exposes the label to scripts, with its text passing through two small adapters. SetText builds
// the string from pointer and length, so a zero character inside the text does not end it: seven
// characters with a zero as the fourth arrive as seven. GetText hands back a WholeText, not the
// bare character pointer that the list's GetLine returns.
void SetText(CLabelWidget& l, kxbind::i::WStringRef text) { l.SetText(std::u16string(text.data, text.length)); }
kxbind::i::WholeText GetText(const CLabelWidget& l) { return kxbind::i::WholeTextOf(l.GetText()); }

} // namespace

void DeclareLabelWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CLabelWidget> label("CLabelWidget");
    // Only the setter of the font scale is wrapped in InPixelRange; binding the member bare would
    // drop that wrapper from the script's argument, while the getter needs none.
    label.Base<gui::CWidget>()
        .Ctor<>()
        .Ctor<graphics::CFont*, const std::u16string&, const Id&, int, unsigned>()
        .Method("ResizeToFitText", &CLabelWidget::ResizeToFitText)
        .Function("SetText", &SetText)
        .Function("GetText", &GetText)
        .Method("SetJustifications", &CLabelWidget::SetJustifications)
        .Method("SetFontScale", kxbind::i::InPixelRange(&CLabelWidget::SetFontScale))
        .Method("GetFontScale", &CLabelWidget::GetFontScale)
        .Method("SetWordBreak", &CLabelWidget::SetWordBreak);
    scope.AddClass(label);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CLabelWidget>>("CLabelWidgetPtrT"));
}

} // namespace kx::bindings
