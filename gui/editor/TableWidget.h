#pragma once
// A grid of cells loaded from XML: columns and rows sized from the cells' preferred sizes, spare width shared
// among flexible columns, grid lines from one strip image, an optional fixed title row over rows that scroll
// by pages, and row selection reported to the parent as "row_selected" and "table_double_click".

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kx::gui {

class CImageWidget;
class CScrollWidget;

class CTableWidget : public CWidget {
public:
    using ImageName = kx::String<char, 88>;

    struct Cell {
        WidgetPtr widget; // null in a filler cell
        boost::intrusive_ptr<CImageWidget> back;
        int flex = 0;
        ImageName backName;
        FloatVector size;

        void SetSize(float width, float height);
        void SetOffset(float x, float y);
        void SetSelected(bool selected, const ImageName& image);
    };
    using Row = std::vector<Cell>;

    // The widget factory's form.
    CTableWidget() : CTableWidget(Id(), 0, 0) {}
    CTableWidget(const Id& id, int layer, unsigned broadcastMask);
    ~CTableWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;
    virtual void OnRowSelected();

    CWidget* GetCell(int row, int column) const;
    IntVector GetCellsCount() const { return m_counts; }
    int GetSelectedRow() const { return m_selectedRow; }
    void SelectRow(int row);
    void LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates);
    void FitCells();
    void ClearTable();
    void RemoveRow(int row);
    void ReloadRow(int index);

    const std::vector<float>& GetColumnWidths() const { return m_columnWidths; }
    CScrollWidget* GetScrollBar() const { return m_scroll.get(); }
    const Row& GetRow(int row) const { return m_rows.at(size_t(row)); }

private:
    struct Measure {
        std::vector<float> widths, heights;
        std::vector<int> flex;
        float flexSum = 0, fixedWidth = 0;
    };
    Measure MeasureCells() const;
    bool PagesRows() const { return m_pageRows > 0 && m_pageRows < m_counts.Y; }
    float SumHeights(int count) const;
    void UpdateScrollBar();
    void LayOutCells();
    void ForEachHitCell(const IntVector& pos, bool skipTitle, const std::function<void(int row)>& hit) const;

    std::vector<Row> m_rows;
    ImageName m_defaultBack;
    IntVector m_counts{0, 0};
    std::vector<float> m_columnWidths;
    std::vector<float> m_rowHeights;
    int m_pageRows = 0;
    boost::intrusive_ptr<CScrollWidget> m_scroll;
    bool m_hasTitle = false;
    bool m_enableSelection = false;
    ImageName m_selectionBack;
    int m_selectedRow = -1;
    std::array<graphics::CImage, 15> m_lines;
    FloatVector m_lineSize; // one piece's source width and height: the line thickness
    std::vector<std::unique_ptr<core::CSettingsGroup>> m_rowCopies;
    const core::CSettingsGroup* m_templates = nullptr;
};

} // namespace kx::gui
