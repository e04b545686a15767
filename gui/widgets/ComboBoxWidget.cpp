/*
 * Joins a caption, a button and a list into a drop-down. The list holds the lines and the
 * selection; the caption is a copy that ShowSelectedInCaption refreshes. A line chosen in the list
 * comes back as "line_selected" to OnChildAction, which closes the list, updates the caption and
 * tells the parent. ShowList is the one place that opens and closes, by flags on the list, and
 * SetSize derives the height from those flags.
 */
#include "gui/widgets/ComboBoxWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ListWidget.h"
#include "gui/widgets/ScrollWidget.h"

#include <algorithm>
#include <string_view>

namespace kx::gui {

namespace {

// A closed list carries both flags; IsListOpen counts a list with just one of them as open.
constexpr int HiddenDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
constexpr unsigned TopRow = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop;

bool Contains(const CBaseWidget* part, const CBaseWidget::IntVector& pos)
{
    return part && part->GetPoly().IsContains(float(pos.X), float(pos.Y));
}

} // namespace

// Asks for broadcast presses because a press elsewhere has to close the list. The list exists from
// the start so that the line methods work before Load, while caption, button and back stay null
// until then.
CComboBoxWidget::CComboBoxWidget(const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseDown),
      m_list(new CListWidget(graphics::CImage(), nullptr, nullptr, Id(), 0, 0))
{
}

CComboBoxWidget::~CComboBoxWidget() = default;

void CComboBoxWidget::AddLine(const std::u16string& text) { m_list->AddLine(text); }
unsigned CComboBoxWidget::EnumLines() const { return m_list->EnumLines(); }
std::u16string CComboBoxWidget::GetLine(unsigned index) const { return m_list->GetLine(index); }
unsigned CComboBoxWidget::FindLine(const std::u16string& text) const { return m_list->FindLine(text); }
void CComboBoxWidget::SetLine(unsigned index, const std::u16string& text) { m_list->SetLine(index, text); }
void CComboBoxWidget::RemoveLine(unsigned index) { m_list->RemoveLine(index); }
int CComboBoxWidget::GetSelectedLine() const { return m_list->GetSelectedLine(); }

std::u16string CComboBoxWidget::GetCaptionText() const { return m_caption ? m_caption->GetText() : std::u16string(); }

void CComboBoxWidget::ShowSelectedInCaption()
{
    const int selected = m_list->GetSelectedLine();
    if (m_caption)
        m_caption->SetText(selected >= 0 ? m_list->GetLine(unsigned(selected)) : std::u16string());
}

void CComboBoxWidget::ClearLines()
{
    m_list->ClearLines();
    if (m_caption)
        m_caption->SetText(std::u16string());
    // The parent gets "line_selected" for a clear as well, so its handler must cope with an empty
    // list.
    OnLineSelected();
}

// With notify the rest happens in OnChildAction, which needs the list to be a child of this widget
// already. Without it the list is closed and the caption set here, and the parent hears nothing.
void CComboBoxWidget::SelectLine(int index, bool notify)
{
    m_list->SelectLine(index, notify);
    if (notify)
        return; // the list's "line_selected" closes the list and sets the caption
    ShowList(false);
    ShowSelectedInCaption();
}

void CComboBoxWidget::OnLineSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("line_selected", this);
}

bool CComboBoxWidget::IsListOpen() const { return (m_list->GetFlags() & HiddenDisabled) != HiddenDisabled; }

float CComboBoxWidget::ButtonHeight() const { return m_button ? m_button->GetSize().Y : 0.0f; }

void CComboBoxWidget::ShowList(bool show)
{
    if (show) {
        m_list->RemFlags(HiddenDisabled);
        // The flags must change before this call, since SetSize asks IsListOpen. The zero is
        // ignored: a button 24 high and a list 120 high give 144 when open and 24 when closed.
        SetSize(m_size.X, 0);
        m_list->SetOffset(0, ButtonHeight());
        // Above the widgets after it in its window, which would cover the list and take its clicks.
        if (CBaseWindow* window = CBaseWindow::Holding(*this))
            window->Raise(*this);
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("list_showed", this);
    } else {
        m_list->AddFlags(HiddenDisabled);
        SetSize(m_size.X, 0);
        if (CBaseWindow* window = CBaseWindow::Holding(*this))
            window->Lower(*this);
    }
}

// Ignores the height passed in; it follows from the button and, while open, the list.
void CComboBoxWidget::SetSize(float width, float)
{
    const float height = ButtonHeight() + (IsListOpen() ? m_list->GetSize().Y : 0.0f);
    CWidget::SetSize(width, height);
}

CBaseWidget::FloatVector CComboBoxWidget::GetPreferredSize() const
{
    // The scroll bar is left out because Load lets it reach under the button. A list 130 wide with
    // a 16 wide bar counts as 114; with narrower back and caption and a button 20 wide, the result
    // is 134.
    float width = m_list->GetPreferredSize().X - m_list->GetScrollWidth();
    if (m_back)
        width = std::max(width, float(m_back->GetImage().GetTextureSize().X));
    if (m_caption)
        width = std::max(width, m_caption->GetPreferredSize().X);
    const FloatVector button = m_button ? m_button->GetPreferredSize() : FloatVector{0, 0};
    return {width + button.X, button.Y};
}

void CComboBoxWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    if (!sender || !action)
        return;
    // Wrapped in a string_view so that the comparisons below look at the text and not at the
    // pointer.
    const std::string_view name(action);
    if (sender == m_list.get() && name == "line_selected") {
        ShowList(false);
        ShowSelectedInCaption();
        OnLineSelected();
    } else if (sender == m_button.get() && name == "pressed") {
        ShowList(!IsListOpen());
    }
}

bool CComboBoxWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // Taken before the children see the press, because choosing a line closes the list inside that
    // call. A changed flag after a press on the list therefore means a choice, while a press that
    // leaves the list open plays no select sound.
    const int flagsBefore = m_list->GetFlags();
    bool result = false;
    // A press reaches the combo box in both passes; its parts get it once, in the pointer pass, so that a
    // press on the list's scroll track pages once.
    if (!broadcast) {
        result = CWidget::OnMouseDown(pos, button, keyboardState, false);
        if (Contains(m_caption.get(), pos)) {
            if (!IsListOpen()) {
                CWidgetSounds::Play(m_openSound);
                ShowList(true);
            } else {
                ShowList(false);
            }
            result = true;
        }
        if (m_list->GetFlags() != flagsBefore && Contains(m_list.get(), pos) && !Contains(m_button.get(), pos) &&
            !Contains(m_caption.get(), pos))
            CWidgetSounds::Play(m_selectSound);
    }
    // Runs in both passes, so a press outside closes the list. The button is spared because its
    // "pressed" toggles the list: closing here first would make that toggle open it again.
    if (!Contains(m_caption.get(), pos) && !Contains(m_list.get(), pos) && !Contains(m_button.get(), pos))
        ShowList(false);
    return result;
}

void CComboBoxWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "combobox_template");
    m_openSound = SoundName(look.GetValue("sound_on_open").c_str());
    m_selectSound = SoundName(look.GetValue("sound_on_select").c_str());
    // Removal has to come before the members are replaced, while they still name the old children.
    for (CWidget* part : {static_cast<CWidget*>(m_back.get()), static_cast<CWidget*>(m_caption.get()),
                          static_cast<CWidget*>(m_button.get()), static_cast<CWidget*>(m_list.get())})
        if (part)
            RemoveWidget(part);
    PurgeDeadWidgets();

    m_button = new CButtonWidget();
    m_button->Load(look, templates);
    m_caption = new CLabelWidget();
    m_caption->Load(look, templates);
    m_caption->SetInsets(ReadInsets(FindPartGroup(look, "label_insets")));
    m_back = new CImageWidget(graphics::CImage(std::string_view(look.GetValue("back_image"))), Id(), 0, 0);
    m_back->GetImage().SetFlags(m_back->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                graphics::CImage::FlagIntDest);
    // Replaces the list made by the constructor, so lines added before Load are lost.
    m_list = new CListWidget(graphics::CImage(), nullptr, nullptr, Id(), 0, BroadcastOnMouseWheel);
    m_list->Load(look, templates);
    int listHeight = 0;
    group.ReadValue("list_height", listHeight);
    m_list->SetListHeight(listHeight);
    // Must come before SetSize below, which would otherwise add the list's height to the closed
    // widget.
    m_list->AddFlags(HiddenDisabled);
    m_caption->SetColor(m_list->GetListColor(CListWidget::ListColorTextNormal));
    // Children with an id other than "string" are skipped. The lines go in before the list is
    // asked for its preferred size.
    if (const core::CSettingsGroup* strings = group.GetChildRef("strings"))
        for (const auto& entry : strings->GetChildren())
            if (entry->GetId().view() == "string")
                m_list->AddLine(misc::Utf8ToWide(entry->GetValue("text")));

    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    const float width = m_size.X, height = m_size.Y, buttonWidth = m_button->GetSize().X;
    m_caption->SetSize(width - buttonWidth, height);
    m_caption->SetAnchors(TopRow);
    m_back->SetSize(m_caption->GetSize().X, height);
    m_back->SetAnchors(TopRow);
    m_button->SetAnchors(AnchorRight | AnchorTop);
    m_button->SetOffset(m_caption->GetSize().X, 0);
    // With a width of 134, a button of 20 and a scroll bar of 16, the caption is 114 wide and the
    // list 130, so the list without its bar lines up with the caption.
    m_list->SetSize(width - buttonWidth + m_list->GetScrollWidth(), m_list->GetPreferredSize().Y);
    m_list->SetAnchors(TopRow);
    AddWidget(m_back);
    AddWidget(m_caption);
    AddWidget(m_button);
    AddWidget(m_list);

    int selected = 0;
    group.ReadValue("selected", selected);
    // Follows AddWidget because the caption is filled by the list's "line_selected", which must
    // find this widget as the parent. Without a "selected" value the first line is asked for.
    SelectLine(selected, true);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
