/*
 * Keeps a list of check boxes in which checking one first clears the rest. The group handles
 * presses itself, finds the box under the pointer and reports the change to its parent through
 * OnChangeChecked. The checked index is not stored but read back from the boxes. Boxes enter
 * through AddBox, and LayOut must follow to place them and size the group.
 */
#include "gui/widgets/RadioButtonGroupWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "graphics/texture/Image.h"
#include "gui/widgets/CheckboxWidget.h"

#include <algorithm>

namespace kx::gui {

CRadioButtonGroupWidget::CRadioButtonGroupWidget(const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask)
{
}

CRadioButtonGroupWidget::CRadioButtonGroupWidget(const std::u16string& first, const std::u16string& second,
                                                 graphics::CFont* font, const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask)
{
    const graphics::CImage none(static_cast<graphics::CTexture*>(nullptr));
    for (const std::u16string* caption : {&first, &second})
        AddBox(BoxPtr(new CCheckboxWidget(none, none, font, *caption, Id(), 0, 0)));
    UncheckAll();
    LayOut();
}

CRadioButtonGroupWidget::~CRadioButtonGroupWidget() = default;

void CRadioButtonGroupWidget::AddBox(const BoxPtr& box)
{
    // The group's own short fade, running also when the box template gives none: a paused timer would keep
    // every mark invisible.
    box->SetCheckTime(5.0f);
    box->RunFadeTimer();
    AddWidget(box);
    m_boxes.push_back(box);
}

// Asks the boxes in order and returns the index of the first checked one, or -1 when none is
// checked or the group is empty.
int CRadioButtonGroupWidget::GetChecked() const
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->IsChecked())
            return int(i);
    return -1;
}

void CRadioButtonGroupWidget::UncheckAll()
{
    for (const BoxPtr& box : m_boxes)
        box->Check(false, true);
}

// Unlike a click, this tells the parent even when the box at index was already checked, because
// everything is unchecked first.
void CRadioButtonGroupWidget::Check(int index)
{
    UncheckAll();
    if (index < 0 || size_t(index) >= m_boxes.size())
        return;
    m_boxes[size_t(index)]->Check(true, true);
    OnChangeChecked();
}

void CRadioButtonGroupWidget::OnChangeChecked()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("change_checked", this);
}

// The far right and bottom edges of the boxes as they are placed now, so it is meaningful only
// after LayOut. An empty group gives 0 by 0.
CBaseWidget::FloatVector CRadioButtonGroupWidget::GetPreferredSize() const
{
    FloatVector size{0, 0};
    for (const BoxPtr& box : m_boxes) {
        size.X = std::max(size.X, box->GetOffset().X + box->GetSize().X);
        size.Y = std::max(size.Y, box->GetOffset().Y + box->GetSize().Y);
    }
    return size;
}

bool CRadioButtonGroupWidget::OnMouseDown(const IntVector& pos, MouseButtons, int, bool)
{
    // The boxes never see the press: a click on the checked box changes nothing.
    for (const BoxPtr& box : m_boxes) {
        if (box->GetPoly().IsContains(float(pos.X), float(pos.Y)) && !box->IsChecked()) {
            UncheckAll();
            box->Check(true, true);
            OnChangeChecked();
            return true;
        }
    }
    return false;
}

// Fills column by column, with the row count rounded up: 5 boxes in 2 columns give 3 rows, so 3
// boxes stand in the first column and 2 in the second. Columns are 10 apart and each is as wide as
// its widest box. Rounding can leave fewer columns than asked for: 4 boxes in 3 columns give 2
// rows and so only 2 columns.
void CRadioButtonGroupWidget::LayOut()
{
    const int count = int(m_boxes.size());
    const int rows = count / m_columns + (count % m_columns != 0 ? 1 : 0);
    float x = 0, y = 0, columnWidth = 0, right = 0, bottom = 0;
    int k = 0;
    for (const BoxPtr& box : m_boxes) {
        if (k == rows) {
            x += columnWidth + 10;
            y = 0, columnWidth = 0, k = 0;
        }
        box->SetOffset(x, y);
        const FloatVector size = box->GetSize();
        columnWidth = std::max(columnWidth, size.X);
        right = std::max(right, x + size.X);
        bottom = std::max(bottom, y + size.Y);
        y += size.Y;
        ++k;
    }
    SetSize(right, bottom);
}

void CRadioButtonGroupWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup* buttons = group.GetChildRef("buttons");
    int columns = 0;
    group.ReadValue("columns_count", columns);
    // LayOut divides by the column count, so it must be at least 1.
    m_columns = columns < 1 ? 1 : columns;
    // A second load replaces the boxes. They are detached from the group before the list lets go
    // of them.
    for (const BoxPtr& box : m_boxes)
        RemoveWidget(box.get());
    PurgeDeadWidgets();
    m_boxes.clear();
    if (buttons) {
        for (const auto& entry : buttons->GetChildren()) {
            BoxPtr box(new CCheckboxWidget());
            // Every box loads from the group's own element, so they share one look; only the
            // caption comes from the box's entry.
            box->Load(group, templates);
            box->SetText(misc::Utf8ToWide(entry->GetValue("caption")));
            AddBox(box);
        }
    }
    UncheckAll();
    LayOut();
    CWidget::Load(group, templates);
}

} // namespace kx::gui
