// "CListWidget" in kx.gui: the lines, the selection, the colours and the height, and its counted pointer.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/LineArgs.h"
#include "bindings/gui/WidgetArgs.h"
#include "core/misc/Color.h"
#include "gui/widgets/ListWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using gui::CListWidget;
using namespace lines;

// Publishes the list widget, using the line templates of LineArgs.h for its texts and the adapters
// here for arguments that scripts pass as plain numbers. The adapters cast, filter or clamp a
// value before the widget sees it; the remaining calls bind the members directly.
void SetLineJustifications(CListWidget& l, int h, int v)
{
    // The casts keep the numbers as they are, so the order matters: horizontal first, then
    // vertical, as in JustifyLeft, JustifyTop.
    l.SetLineJustifications(gui::JustificationH(h), gui::JustificationV(v));
}
// A packed 0xAARRGGBB number converts through the colour's constructor; other keys than the four change nothing.
void SetListColors(CListWidget& l, CListWidget::ListColors key, const graphics::Color& color)
{
    // The test relies on ListColorTextNormal being the lowest key and ListColorSelection the
    // highest. A key added outside these bounds would be dropped silently until they are moved.
    if (key >= CListWidget::ListColorTextNormal && key <= CListWidget::ListColorSelection)
        l.SetListColors(key, color);
}
// A negative count means no lines: -1 becomes 0, where a plain cast would ask for the height of
// 4294967295 lines. Index() in LineArgs.h does the opposite with -1, since an index has to miss
// every line.
float CalcHeightToFitLines(const CListWidget& l, int count)
{
    return l.CalcHeightToFitLines(count < 0 ? 0u : unsigned(count));
}

} // namespace

void DeclareListWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CListWidget> list("CListWidget");
    // SelectLine is the bare member, so its argument does not pass through Index() as those of
    // GetLine and RemoveLine do.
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
    scope.AddClass(list);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CListWidget>>("CListWidgetPtrT"));
}

} // namespace kx::bindings
