// "CListWidget" in kx.gui: the lines, the selection, the colours and the height, and its counted pointer.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/LineArgs.h"
#include "bindings/gui/WidgetArgs.h"
#include "core/misc/ValueMath.h"
#include "gui/widgets/ListWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using gui::CListWidget;
using namespace lines;

void SetLineJustifications(CListWidget& l, int h, int v)
{
    l.SetLineJustifications(gui::JustificationH(h), gui::JustificationV(v));
}
// A colour word is any 64-bit integer, cut to its low 32 bits (-1 is white); NaN, infinities and larger
// numbers are no colour.
void SetListColors(CListWidget& l, int key, double argb)
{
    if (!misc::FitsInteger<int64_t>(argb))
        kxbind::i::FailCall("CListWidget.SetListColors: the colour is not a finite 64-bit integer.\n");
    if (key >= CListWidget::ListColorTextNormal && key <= CListWidget::ListColorSelection)
        l.SetListColors(CListWidget::ListColors(key), PackedColor(uint32_t(int64_t(argb))));
}
float CalcHeightToFitLines(const CListWidget& l, int count)
{
    return l.CalcHeightToFitLines(count < 0 ? 0u : unsigned(count));
}

} // namespace

void DeclareListWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<CListWidget> list("CListWidget");
    list.Base<gui::CWidget>()
        .Ctor<>()
        .Constant("ListColorTextNormal", int(CListWidget::ListColorTextNormal))
        .Constant("ListColorTextSelected", int(CListWidget::ListColorTextSelected))
        .Constant("ListColorTextOver", int(CListWidget::ListColorTextOver))
        .Constant("ListColorSelection", int(CListWidget::ListColorSelection))
        .Function("AddLine", &AddLine<CListWidget>)
        .Method("ClearLines", &CListWidget::ClearLines)
        .Function("EnumLines", &EnumLines<CListWidget>)
        .Function("GetLine", &GetLine<CListWidget>)
        .Function("SetLine", &SetLine<CListWidget>)
        .Function("FindLine", &FindLine<CListWidget>)
        .Function("RemoveLine", &RemoveLine<CListWidget>)
        .Method("SelectLine", &CListWidget::SelectLine)
        .Method("GetSelectedLine", &CListWidget::GetSelectedLine)
        .Method("GetScrollWidth", &CListWidget::GetScrollWidth)
        .Function("SetLineJustifications", &SetLineJustifications)
        .Function("SetListColors", &SetListColors)
        .Method("SetListHeight", &CListWidget::SetListHeight)
        .Function("CalcHeightToFitLines", &CalcHeightToFitLines)
        .Method("OnLineSelected", &CListWidget::OnLineSelected);
    gui.AddClass(list);
    gui.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CListWidget>>("CListWidgetPtrT"));
}

} // namespace kx::bindings
