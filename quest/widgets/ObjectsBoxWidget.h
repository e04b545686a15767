#pragma once
// The inventory as a horizontal strip of equal cells over an objects box, one taken item per cell; tells its
// parent when the pointer moves over an item ("mouse_over") and when one is clicked ("object_selected").

#include "gui/Widget.h"
#include "quest/ObjectsBox.h"

#include <string>

namespace qe {

class CObjectsBoxWidget : public kx::gui::CWidget {
public:
    static constexpr const char* TypeName = "objects_box_widget";

    CObjectsBoxWidget();

    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates) override;
    void DoDraw(kx::graphics::CRenderer* renderer) const override;
    void DoUpdate() override;

    // Held: the box may be dropped by the scripts while the strip still shows it.
    void SetObjectsBox(CObjectsBox* box) { m_box = box; }
    CObjectsBox* GetObjectsBox() const { return m_box.get(); }
    CBaseSceneObject* GetOverObject() const { return ItemAt(m_overIndex); }
    CBaseSceneObject* GetSelectedObject() const { return ItemAt(m_selectedIndex); }

private:
    CBaseSceneObject* ItemAt(int index) const;
    int CellIndex(const IntVector& pos) const;
    // The strip's cells follow its size: one row of equal cells across it.
    kx::misc::Vector<float> CellSize() const { return {m_size.X / float(m_visibleCells), m_size.Y}; }

    // Items past the cells, or larger than a cell, named once each where the strip is declared.
    void ReportCrowding() const;

    CObjectsBoxPtrT m_box;
    std::string m_declaredAt;
    unsigned m_checkedCount = 0;
    int m_visibleCells = 1;
    int m_firstVisible = 0;
    int m_selectedIndex = -1;
    int m_overIndex = -1;
};

} // namespace qe
