// "CEditWidget" in kx.gui: the text, its selection and limit, justification and colours, and the clipboard
// and forbidden characters of every edit, and its counted pointer "CEditWidgetPtrT".
#include "bindings/gui/FormTexts.h"
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "core/misc/Color.h"
#include "graphics/text/Font.h"
#include "gui/widgets/EditWidget.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using gui::CEditWidget;

void SetText(CEditWidget& e, kxbind::i::WStringRef text) { e.SetText(text.data); }
const char16_t* GetText(const CEditWidget& e) { return WideResult(e.GetText()); }
void SetMaxChars(CEditWidget& e, int count) { e.SetMaxChars(count < 0 ? 0u : unsigned(count)); }
void SetTextJustification(CEditWidget& e, int justification)
{
    e.SetTextJustification(gui::JustificationH(justification));
}
// A packed 0xAARRGGBB number converts through the colour's constructor; indices other than 0, 1 and 2 change
// nothing.
void SetEditColors(CEditWidget& e, CEditWidget::EditColors which, const graphics::Color& color)
{
    e.SetEditColors(which, color);
}
void EnableClipboard(CEditWidget&, bool enable) { CEditWidget::EnableClipboard(enable); }
void SetForbiddenChars(CEditWidget&, const char16_t* chars) { CEditWidget::SetForbiddenChars(chars); }

} // namespace

void DeclareEditWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CEditWidget> edit("CEditWidget");
    edit.Base<gui::CWidget>()
        .Ctor<const graphics::CImage&, const graphics::CImage&, const std::u16string&, graphics::CFont*,
              kxbind::i::PixelRange<const gui::Insets<float>&>, const Id&, int, unsigned>()
        .Function("SetText", &SetText)
        .Function("GetText", &GetText)
        .Method("SelectText", &CEditWidget::SelectText)
        .Function("SetMaxChars", &SetMaxChars)
        .Function("SetTextJustification", &SetTextJustification)
        .Function("SetEditColors", &SetEditColors)
        .Method("OnTextChanged", &CEditWidget::OnTextChanged)
        .Function("EnableClipboard", &EnableClipboard)
        .Function("SetForbiddenChars", &SetForbiddenChars);
    scope.AddClass(edit);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CEditWidget>>("CEditWidgetPtrT"));
}

} // namespace kx::bindings
