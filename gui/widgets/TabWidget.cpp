/*
 * Builds tab buttons, panels and a background from settings, then switches between the panels by
 * hiding one and showing another. Load does the geometry in stages: tabs are placed one after
 * another, panels are brought to a common size, and the widget and its background are sized from
 * the result. At run time a button's "pressed" action arrives in OnChildAction, which finds the
 * button's index and passes it to SelectPanel. The index in m_tabs ties a button to its panel and
 * also determines the layer the button returns to when it is deselected.
 */
#include "gui/widgets/TabWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "gui/WidgetFactory.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ImageWidget.h"

#include <algorithm>
#include <string_view>

namespace kx::gui {

namespace {

constexpr unsigned AllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr int HiddenDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

} // namespace

CTabWidget::CTabWidget(const Id& id, int layer, unsigned broadcastMask) : CWidget(id, layer, broadcastMask) {}

CTabWidget::~CTabWidget()
{
    m_tabs.clear();
    m_back = nullptr;
}

CButtonWidget* CTabWidget::GetTab(int index) const
{
    return index >= 0 && size_t(index) < m_tabs.size() ? m_tabs[size_t(index)].first.get() : nullptr;
}

CWidget* CTabWidget::GetPanelContent(int index) const
{
    return index >= 0 && size_t(index) < m_tabs.size() ? m_tabs[size_t(index)].second.get() : nullptr;
}

// Returns the first panel with this id, or null when none has it.
CWidget* CTabWidget::GetPanelContent(const Id& id) const
{
    for (const Tab& tab : m_tabs)
        if (tab.second->GetId() == id)
            return tab.second.get();
    return nullptr;
}

// An index out of range or already selected changes nothing and sends no notification.
void CTabWidget::SelectPanel(int index)
{
    if (index < 0 || size_t(index) >= m_tabs.size() || index == m_selected)
        return;
    const Tab& chosen = m_tabs[size_t(index)];
    chosen.second->RemFlags(HiddenDisabled);
    // The chosen button is disabled while its panel is shown and raised above its neighbours; both
    // are undone when another tab is chosen.
    chosen.first->DisableButton(true);
    chosen.first->SetLayer(LayerAlwaysOnTop);
    // Nothing is selected right after a load has reset the index to -1, so there is no old panel
    // to hide.
    if (m_selected >= 0) {
        const Tab& old = m_tabs[size_t(m_selected)];
        old.second->AddFlags(HiddenDisabled);
        old.first->DisableButton(false);
        old.first->SetLayer(TabLayer(m_selected));
    }
    // Stored before the notification, so the parent reads the new index from GetSelectedPanel.
    m_selected = index;
    OnPanelSelected();
}

void CTabWidget::OnPanelSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("panel_selected", this);
}

// The last tab and panel stand for all of them, which relies on SizePanels having given the panels
// one size. A tab of 80 by 20 with a panel of 300 by 200 gives 300 by 220 in a row, or 380 by 200
// in a column.
CBaseWidget::FloatVector CTabWidget::GetPreferredSize() const
{
    if (m_tabs.empty())
        return {0, 0};
    const FloatVector tab = m_tabs.back().first->GetSize(), panel = m_tabs.back().second->GetSize();
    return m_alignmentLeft ? FloatVector{panel.X + tab.X, panel.Y} : FloatVector{panel.X, panel.Y + tab.Y};
}

void CTabWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    if (!sender || !action || std::string_view(action) != "pressed")
        return;
    for (size_t i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].first.get() == sender)
            SelectPanel(int(i));
}

// Gives all panels the size of the largest need: the background's, the end of the last tab plus
// its margin, or a panel's own laid-out size. It needs at least one tab and an existing
// background.
void CTabWidget::SizePanels()
{
    const CButtonWidget& last = *m_tabs.back().first;
    const FloatVector back = m_back->GetSize();
    float width, height;
    if (m_alignmentLeft) {
        width = back.X - m_tabOffsetBottom;
        height = std::max(back.Y, last.GetOffset().Y + last.GetSize().Y + m_tabOffsetRight);
    } else {
        width = std::max(back.X, last.GetOffset().X + last.GetSize().X + m_tabOffsetRight);
        height = back.Y - m_tabOffsetBottom;
    }
    // Two passes are needed: the common size is known only after every panel has been laid out and
    // measured.
    for (const Tab& tab : m_tabs) {
        tab.second->UpdateLayout();
        width = std::max(width, tab.second->GetSize().X);
        height = std::max(height, tab.second->GetSize().Y);
    }
    for (const Tab& tab : m_tabs) {
        tab.second->SetSize(width, height);
        tab.second->UpdateLayoutOffsets();
    }
}

void CTabWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "tab_template");
    const Insets<float> panelInsets = ReadInsets(FindPartGroup(look, "tab_insets"));
    look.ReadValue("tab_offset_left", m_tabOffsetLeft);
    look.ReadValue("tab_offset_right", m_tabOffsetRight);
    look.ReadValue("tab_offset_bottom", m_tabOffsetBottom);
    float space = 0;
    look.ReadValue("tab_space", space);
    if (look.IsValue("alignment_left"))
        m_alignmentLeft = look.GetValue("alignment_left") == "true";

    for (const Tab& tab : m_tabs) {
        RemoveWidget(tab.first.get());
        RemoveWidget(tab.second.get());
    }
    if (m_back)
        RemoveWidget(m_back.get());
    PurgeDeadWidgets();
    m_tabs.clear();
    m_back = nullptr;
    // The old index refers to tabs just dropped; left in place, it could make SelectPanel skip the
    // first selection or touch the wrong entry.
    m_selected = -1;

    const core::CSettingsGroup& tabs = FindPartGroup(group, "tabs");
    // Layers count down from here: three tabs get 5, 4 and 3, above the panels on 2 and the
    // background on 1. TabLayer repeats this numbering, so the two must change together.
    int layer = tabs.EnumChildren("tab") + 2;
    float position = m_tabOffsetLeft;
    for (const auto& entry : tabs.GetChildren()) {
        if (entry->GetId().view() != "tab")
            continue;
        TabPtr tab(new CButtonWidget());
        tab->Load(look, templates);
        tab->SetAnchors(AnchorLeft | AnchorTop);
        tab->SetText(misc::Utf8ToWide(entry->GetValue("caption")));
        const FloatVector preferred = tab->GetPreferredSize();
        tab->SetSize(preferred.X, preferred.Y);
        if (!m_tabs.empty()) {
            const CButtonWidget& previous = *m_tabs.back().first;
            // Each tab starts where the previous one ends, less the overlap. A left offset of 5,
            // widths of 80 and 60 and a space of 10 put three tabs at 5, 75 and 125.
            position += (m_alignmentLeft ? previous.GetSize().Y : previous.GetSize().X) - space;
        }
        if (m_alignmentLeft)
            tab->SetOffset(0, position);
        else
            tab->SetOffset(position, 0);
        WidgetPtr panel(new CWidget(Id(), 0, 0));
        panel->Load(*entry, templates);
        panel->SetInsets(panelInsets);
        if (m_alignmentLeft)
            panel->SetOffset(tab->GetSize().X, 0);
        else
            panel->SetOffset(0, tab->GetSize().Y);
        panel->SetLayer(2);
        tab->SetLayer(layer--);
        m_tabs.emplace_back(tab, panel);
    }
    // In a column, all tabs take the widest one's width so that the panels share one left edge.
    if (m_alignmentLeft) {
        float widest = 0;
        for (const Tab& tab : m_tabs)
            widest = std::max(widest, tab.first->GetSize().X);
        for (const Tab& tab : m_tabs) {
            tab.first->SetSize(widest, tab.first->GetSize().Y);
            tab.second->SetOffset(widest, 0);
        }
    }
    // SizePanels and the steps after it read the last tab, so they cannot run on an empty list.
    if (m_tabs.empty())
        return;

    m_back = new CImageWidget(graphics::CImage(std::string_view(look.GetValue("back_image"))), Id(), 0, 0);
    for (const Tab& tab : m_tabs) {
        tab.second->SetAnchors(AllAnchors);
        AddWidget(tab.first);
    }
    SizePanels();
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    const float w = m_size.X, h = m_size.Y;
    const FloatVector p = m_tabs.back().second->GetOffset();
    const float b = m_tabOffsetBottom;
    m_back->SetLayer(1);
    m_back->GetImage().SetFlags(m_back->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                graphics::CImage::FlagIntDest);
    m_back->SetAnchors(AllAnchors);
    // The background starts b before the panel's edge and so reaches under the tabs. In a row with
    // h = 220, p.Y = 20 and b = 4, it starts at 16 and is 204 high, ending at the widget's bottom.
    if (m_alignmentLeft) {
        m_back->SetOffset(p.X - b, 0);
        m_back->SetSize(w - p.X + b, h);
    } else {
        m_back->SetOffset(0, p.Y - b);
        m_back->SetSize(w, h - p.Y + b);
    }
    AddWidget(m_back);
    for (const Tab& tab : m_tabs) {
        // Every panel starts hidden and disabled; SelectPanel then reveals one. A "selected" value
        // out of range leaves them all hidden.
        tab.second->AddFlags(HiddenDisabled);
        AddWidget(tab.second);
    }
    int selected = 0;
    group.ReadValue("selected", selected);
    SelectPanel(selected);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
