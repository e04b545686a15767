/*
 * Draws the items of an objects box in a row of cells and turns pointer positions back into item
 * indices. Drawing and hit testing share the same cell size and first visible index, so a change
 * to the layout must be made in both. Pointer handlers store the index first and then tell the
 * parent, which can ask for the object behind it. The update notices a changed item count and has
 * the contents checked against the strip.
 */
#include "quest/widgets/ObjectsBoxWidget.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/misc/FloatMatrix.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cmath>

namespace qe {

CObjectsBoxWidget::CObjectsBoxWidget() : CWidget(Id(), 0, 0) {}

void CObjectsBoxWidget::Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    group.ReadValue("visible_cells_count", m_visibleCells);
    // A count below one would divide by zero or flip the strip.
    m_visibleCells = std::max(1, m_visibleCells);
    m_declaredAt = kx::core::DescribePlace(group);
    // Lets the next update check a box that has items again, against the newly loaded cell count.
    m_checkedCount = 0;
}

void CObjectsBoxWidget::ReportCrowding() const
{
    // Needs a box: the caller has tested it already.
    const unsigned count = m_box->EnumObjects();
    if (count > unsigned(m_visibleCells) &&
        kx::diag::AdmitReport("quest", m_declaredAt + "|cells", kx::diag::Repeats::Silent))
        KX_LOG("quest", kx::diag::LogWarning,
               "%s: %u items for visible_cells_count=\"%d\": those past the first %d are not shown and cannot be "
               "clicked",
               m_declaredAt.c_str(), count, m_visibleCells, m_visibleCells);
    const kx::misc::Vector<float> cell = CellSize();
    for (const BoxItem& item : m_box->GetObjects()) {
        // Each item has its own report key beside the one for the count, so one oversized item
        // does not silence the report about another. With cells of 50x60, an item of 40x70 is
        // reported because one side is enough.
        if (!item.InventState || !item.Item)
            continue;
        const kx::misc::Vector<float> size = item.InventState->GetSize();
        if ((size.X <= cell.X && size.Y <= cell.Y) ||
            !kx::diag::AdmitReport("quest", m_declaredAt + "|" + item.Item->GetFullId(), kx::diag::Repeats::Silent))
            continue;
        KX_LOG("quest", kx::diag::LogWarning,
               "%s: item \"%s\" is %gx%g, larger than a cell (%gx%g): it is drawn over what lies around the strip",
               m_declaredAt.c_str(), item.Item->GetFullId().c_str(), size.X, size.Y, cell.X, cell.Y);
    }
}

CBaseSceneObject* CObjectsBoxWidget::ItemAt(int index) const
{
    // The index was stored at an earlier event and the box may have shrunk since, so it is checked
    // on each request and gives null when it no longer fits.
    if (!m_box || index < 0 || unsigned(index) >= m_box->EnumObjects())
        return nullptr;
    auto it = m_box->GetObjects().begin();
    std::advance(it, index);
    return it->Item.get();
}

int CObjectsBoxWidget::CellIndex(const IntVector& pos) const
{
    const int count = m_box ? int(m_box->EnumObjects()) : 0;
    const float width = CellSize().X;
    if (width <= 0 || count == 0)
        return -1;
    // Cells far narrower than a pixel put the pointer more cells away than an int holds: pinned, then out of range.
    const int64_t index = int64_t(m_firstVisible) + kx::misc::SaturateTo<int>(float(pos.X) / width);
    return index < 0 || index + 1 > count ? -1 : int(index);
}

bool CObjectsBoxWidget::OnMouseMove(const IntVector& pos, int, bool)
{
    if (pos.X > m_size.X || pos.Y > m_size.Y)
        return false;
    m_overIndex = CellIndex(pos);
    // Sent over an empty cell too; the stored index is then -1 and the object asked for is null.
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("mouse_over", this);
    return true;
}

bool CObjectsBoxWidget::OnMouseDown(const IntVector& pos, MouseButtons, int, bool)
{
    if (pos.X > m_size.X || pos.Y > m_size.Y)
        return false;
    // Set before the parent is told, because the parent may read the selection while handling the
    // action. A press on an empty cell clears the previous selection.
    m_selectedIndex = CellIndex(pos);
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("object_selected", this);
    return true;
}

void CObjectsBoxWidget::DoDraw(kx::graphics::CRenderer* renderer) const
{
    if (!m_box || !renderer)
        return;
    const kx::misc::Vector<float> cellSize = CellSize();
    int i = 0;
    for (const BoxItem& item : m_box->GetObjects()) {
        const int cell = i - m_firstVisible;
        // Counted before the skip below, so an item without an inventory state still keeps its
        // cell and the drawing agrees with the hit test.
        ++i;
        if (cell < 0 || cell >= m_visibleCells || !item.InventState)
            continue;
        const kx::misc::Vector<float> c = item.InventState->GetPos();
        renderer->PushState();
        // Moves the item's own position to the middle of its cell, one unit to the right. With
        // cells of 50x60, an item at (400, 300) in cell 2 is shifted by (-274, -270) and lands at
        // (126, 30). The saved state keeps this shift from reaching the next item.
        renderer->ApplyMatrix(kx::misc::MatrixTranslation(-c.X + 1.0f + float(cell) * cellSize.X + cellSize.X / 2,
                                                          -c.Y + cellSize.Y / 2));
        item.InventState->DrawGame(renderer);
        renderer->PopState();
    }
}

void CObjectsBoxWidget::DoUpdate()
{
    if (!m_box)
        return;
    const int n = int(m_box->EnumObjects());
    // Checked when the items change, not every frame.
    if (unsigned(n) != m_checkedCount) {
        // Stored before the check, so the same count is not examined again on the next update.
        // Swapping one item for another leaves the count equal and starts no check.
        m_checkedCount = unsigned(n);
        ReportCrowding();
    }
    if (m_firstVisible >= 1 && n - m_firstVisible < m_visibleCells)
        m_firstVisible = std::max(0, n - m_visibleCells);
}

} // namespace qe
