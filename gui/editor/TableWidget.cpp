/*
 * Lays out, scrolls, selects and draws a grid of cells loaded from settings. Load builds the rows
 * and fits the table; SetSize measures the cells, shares out the width, then updates the scroll
 * bar, which in turn places the cells. A scroll change repeats just the placing. The column widths
 * and row heights stored by SetSize are what placing, hit tests under the title and drawing rely
 * on, so code that adds rows must size the table afterwards. Cells are children of the table but
 * are drawn by DoDraw itself, together with the grid lines.
 */
#include "gui/editor/TableWidget.h"

#include "core/misc/Poly.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/WidgetFactory.h"
#include "gui/layout/LayoutBox.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/ScrollWidget.h"

#include <algorithm>

namespace kx::gui {

namespace {

// The order is that of the pieces in the lines image: Load cuts piece i for value i, so the values
// and the picture must change together.
enum LinePieces : int {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    LeftJunction,
    TopJunction,
    RightJunction,
    BottomJunction,
    Crossing,
    TopBorder,
    BottomBorder,
    LeftBorder,
    RightBorder,
    InnerHorizontal,
    InnerVertical,
};

constexpr float ScrollButtonStep = 35.0f;
// A page 300 high gives a wheel factor of 60.
constexpr float WheelShareOfPage = 0.2f;

} // namespace

// ---- cells ----

void CTableWidget::Cell::SetSize(float width, float height)
{
    size = {width, height};
    if (widget)
        widget->SetSize(width, height);
    if (back)
        back->SetSize(width, height);
}

void CTableWidget::Cell::SetOffset(float x, float y)
{
    if (widget)
        widget->SetOffset(x, y);
    if (back)
        back->SetOffset(x, y);
}

void CTableWidget::Cell::SetSelected(bool selected, const ImageName& image)
{
    if (!back)
        return;
    // Deselecting restores the cell's own background, kept in backName. The drawing flags belong
    // to the picture, so they are set again after the image is changed.
    back->SetImage(selected ? image : backName);
    graphics::CImage& picture = back->GetImage();
    picture.SetFlags(picture.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
}

// ---- table ----

CTableWidget::CTableWidget(const Id& id, int layer, unsigned broadcastMask) : CWidget(id, layer, broadcastMask)
{
    AddFlags(FlagClipDraw);
}

CTableWidget::~CTableWidget() { m_rowCopies.clear(); }

CWidget* CTableWidget::GetCell(int row, int column) const
{
    if (row < 0 || row >= m_counts.Y || column < 0 || column >= m_counts.X)
        return nullptr;
    const Row& cells = m_rows[size_t(row)];
    // A row may hold fewer cells than the table has columns, until Load pads it.
    return size_t(column) < cells.size() ? cells[size_t(column)].widget.get() : nullptr;
}

// Takes the largest preferred height per row, and the largest preferred width and flex per column.
// One flexible cell thus makes its whole column flexible and keeps that column out of fixedWidth.
// A cell without a layout box counts as 0 by 0. Heights are indexed by row, so m_counts.Y must
// match the number of rows.
CTableWidget::Measure CTableWidget::MeasureCells() const
{
    Measure m;
    m.widths.assign(size_t(m_counts.X), 0.0f);
    m.heights.assign(size_t(m_counts.Y), 0.0f);
    m.flex.assign(size_t(m_counts.X), 0);
    const auto preferred = [](const Cell& cell) {
        const auto box = cell.widget->GetLayoutBox();
        return box ? box->CalcPreferredSize() : FloatVector();
    };
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (size_t c = 0; c < m_rows[r].size() && c < m.widths.size(); ++c) {
            const Cell& cell = m_rows[r][c];
            if (!cell.widget)
                continue;
            m.heights[r] = std::max(m.heights[r], preferred(cell).Y);
            m.flex[c] = std::max(m.flex[c], cell.flex);
            m.widths[c] = std::max(m.widths[c], preferred(cell).X);
        }
    for (size_t c = 0; c < m.widths.size(); ++c) {
        m.flexSum += float(m.flex[c]);
        if (m.flex[c] == 0)
            m.fixedWidth += m.widths[c];
    }
    return m;
}

void CTableWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    float available = width;
    // A disabled scroll bar takes no width from the columns.
    if (m_scroll && !m_scroll->HasAnyFlag(FlagDisabled))
        available -= m_scroll->GetSize().X;
    Measure m = MeasureCells();
    for (size_t c = 0; c < m.widths.size(); ++c)
        if (m.flex[c] != 0)
            m.widths[c] = (available - m.fixedWidth) * float(m.flex[c]) / m.flexSum;
    m_columnWidths = std::move(m.widths);
    m_rowHeights = std::move(m.heights);
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (size_t c = 0; c < m_rows[r].size() && c < m_columnWidths.size(); ++c)
            m_rows[r][c].SetSize(m_columnWidths[c], m_rowHeights[r]);
    UpdateScrollBar();
}

// Rows without a stored height add nothing, so a count beyond the sized rows is allowed.
float CTableWidget::SumHeights(int count) const
{
    float sum = 0;
    for (int r = 0; r < count && size_t(r) < m_rowHeights.size(); ++r)
        sum += m_rowHeights[size_t(r)];
    return sum;
}

CBaseWidget::FloatVector CTableWidget::GetPreferredSize() const
{
    const Measure m = MeasureCells();
    float most = 0;
    // Finds the flexible width at which no column falls below its measured width. Widths 50 and 60
    // with flex 1 and 2 ask for 50 * 3 / 1 = 150 and 60 * 3 / 2 = 90; the larger, 150, gives
    // shares of 50 and 100.
    for (size_t c = 0; c < m.widths.size(); ++c)
        if (m.flex[c] != 0)
            most = std::max(most, m.widths[c] * m.flexSum / float(m.flex[c]));
    float width = most + m.fixedWidth;
    // The scroll bar's width is reserved even while the bar is hidden.
    if (m_scroll)
        width += m_scroll->GetSize().X;
    float height = 0;
    const int rows = PagesRows() ? m_pageRows : m_counts.Y;
    for (int r = 0; r < rows; ++r)
        height += m.heights[size_t(r)];
    return {width, height};
}

void CTableWidget::UpdateScrollBar()
{
    if (m_counts.X <= 0 || m_counts.Y <= 0)
        return;
    if (m_scroll) {
        if (PagesRows()) {
            // The title does not scroll, so it counts in neither the total nor the page, although
            // m_pageRows includes it. Six rows of 20 with a title and m_pageRows 4 give a total of
            // 100 and a page of 60.
            const float title = m_hasTitle ? m_rowHeights[0] : 0.0f;
            const float total = SumHeights(m_counts.Y) - title, page = SumHeights(m_pageRows) - title;
            m_scroll->RemFlags(FlagHidden | FlagDisabled);
            m_scroll->SetMaxValue(total);
            m_scroll->SetPageSize(page);
            m_scroll->SetMouseWheelK(page * WheelShareOfPage);
            m_scroll->SetOffset(m_size.X - m_scroll->GetSize().X, title);
            m_scroll->SetSize(m_scroll->GetSize().X, m_size.Y - title);
        } else {
            m_scroll->SetMaxValue(0);
            m_scroll->SetPageSize(0);
            m_scroll->AddFlags(FlagHidden | FlagDisabled);
        }
    }
    // Needed in both cases: the cell offsets depend on the new sizes as well as on the scroll
    // value.
    LayOutCells();
}

void CTableWidget::LayOutCells()
{
    // The title stays at 0 but still moves y on by its height. With rows of 20 and a scroll value
    // of 30, y starts at -30, row 1 lands at -10 and row 2 at 10.
    float y = m_scroll ? -m_scroll->GetValue() : 0.0f;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        float x = 0;
        for (size_t c = 0; c < m_rows[r].size() && c < m_columnWidths.size(); ++c) {
            m_rows[r][c].SetOffset(x, r == 0 && m_hasTitle ? 0.0f : y);
            x += m_columnWidths[c];
        }
        if (r < m_rowHeights.size())
            y += m_rowHeights[r];
    }
}

void CTableWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // Compared by pointer, so a "value_changed" from another widget does not move the cells.
    if (sender && action && sender == m_scroll.get() && std::string_view(action) == "value_changed")
        LayOutCells();
}

void CTableWidget::ForEachHitCell(const IntVector& pos, bool skipTitle, const std::function<void(int)>& hit) const
{
    // Rows scrolled under the fixed title row are hidden there, and a click there is the title's.
    const bool underTitle = m_hasTitle && PagesRows() && !m_rowHeights.empty() && float(pos.Y) < m_rowHeights[0];
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if ((skipTitle && r == 0 && m_hasTitle) || (underTitle && r != 0))
            continue;
        for (const Cell& cell : m_rows[r])
            if (cell.widget && cell.widget->GetPoly().IsContains(float(pos.X), float(pos.Y)))
                hit(int(r));
    }
}

bool CTableWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (m_enableSelection)
        ForEachHitCell(pos, false, [this](int row) { SelectRow(row); });
    return CWidget::OnMouseDown(pos, button, keyboardState, broadcast);
}

bool CTableWidget::OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast)
{
    // The title is skipped, so a double click on it sends no "table_double_click".
    ForEachHitCell(pos, true, [this](int) {
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("table_double_click", this);
    });
    return CWidget::OnDoubleClick(pos, keyboardState, broadcast);
}

bool CTableWidget::OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    // What the children leave of the wheel moves the scroll bar.
    return CWidget::OnMouseWheel(pos, steps, keyboardState, broadcast) ||
           (m_scroll && m_scroll->OnMouseWheel(pos, steps, keyboardState, broadcast));
}

void CTableWidget::OnRowSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("row_selected", this);
}

void CTableWidget::SelectRow(int row)
{
    // Selecting the selected row again does nothing and sends no second "row_selected".
    if (row < 0 || row >= m_counts.Y || row == m_selectedRow || (row == 0 && m_hasTitle))
        return;
    // The old index is used unchecked: ClearTable and RemoveRow keep it on an existing row or at
    // -1, and LoadRow adds rows only at the end.
    if (m_selectedRow >= 0)
        for (Cell& cell : m_rows[size_t(m_selectedRow)])
            cell.SetSelected(false, m_selectionBack);
    m_selectedRow = row;
    for (Cell& cell : m_rows[size_t(row)])
        cell.SetSelected(true, m_selectionBack);
    OnRowSelected();
}

// Fits the table to its contents; going through SetSize also refreshes the stored widths and
// heights and places the cells.
void CTableWidget::FitCells()
{
    const FloatVector size = GetPreferredSize();
    SetSize(size.X, size.Y);
}

void CTableWidget::ClearTable()
{
    if (m_counts.X > 0 && m_counts.Y > 0) {
        // Drops the focus first, so that it does not stay on a cell about to be removed.
        SetChildFocused(nullptr);
        for (Row& row : m_rows)
            for (Cell& cell : row) {
                if (cell.widget)
                    RemoveWidget(cell.widget);
                if (cell.back)
                    RemoveWidget(cell.back);
            }
        PurgeDeadWidgets();
    }
    // The settings copies in m_rowCopies stay, so ReloadRow can fill the table again after it was
    // cleared.
    m_rows.clear();
    m_counts = {0, 0};
    m_selectedRow = -1;
}

// Appends one row and widens the column count if needed, but sizes nothing: the caller follows
// with SetSize or FitCells. Children other than "cell" are passed over.
void CTableWidget::LoadRow(const core::CSettingsGroup& row, const core::CSettingsGroup& templates)
{
    Row cells;
    for (const auto& child : row.GetChildren()) {
        if (child->GetId().view() != "cell")
            continue;
        Cell cell;
        cell.widget = new CWidget(Id(), 0, 0);
        cell.widget->Load(*child, templates);
        // Flagged hidden, like the background below, because DoDraw draws the cells explicitly, in
        // its own order and inside its own clip area.
        cell.widget->AddFlags(FlagHidden);
        cell.backName = ImageName(child->GetValue("back_image").c_str());
        if (cell.backName.empty())
            cell.backName = m_defaultBack;
        cell.back = new CImageWidget(cell.backName, Id(), 0, 0);
        cell.back->AddFlags(FlagHidden);
        graphics::CImage& picture = cell.back->GetImage();
        picture.SetFlags(picture.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
        child->ReadValue("flex", cell.flex);
        // Shares of the spare width: a negative share would give a column a negative width.
        cell.flex = std::max(cell.flex, 0);
        AddWidget(cell.back);
        AddWidget(cell.widget);
        cells.push_back(std::move(cell));
    }
    m_counts.X = std::max(m_counts.X, int(cells.size()));
    m_rows.push_back(std::move(cells));
    ++m_counts.Y;
}

// Removes the row's widgets and its entry, then measures the table again at its present size. The
// settings copies are left alone, so the indices ReloadRow takes do not shift.
void CTableWidget::RemoveRow(int row)
{
    if (row < 0 || row >= m_counts.Y)
        return;
    for (Cell& cell : m_rows[size_t(row)]) {
        if (cell.widget)
            RemoveWidget(cell.widget);
        if (cell.back)
            RemoveWidget(cell.back);
    }
    PurgeDeadWidgets();
    m_rows.erase(m_rows.begin() + row);
    --m_counts.Y;
    m_counts.X = 0;
    // Cells without a widget are padding from Load and do not count. When rows of 3 and 2 cells
    // were padded to 3, removing the longer one leaves 2 columns.
    for (const Row& cells : m_rows)
        m_counts.X =
            std::max(m_counts.X,
                     int(std::count_if(cells.begin(), cells.end(), [](const Cell& c) { return c.widget != nullptr; })));
    // The selection moves with its row, or goes with it.
    if (m_selectedRow == row)
        m_selectedRow = -1;
    else if (m_selectedRow > row)
        --m_selectedRow;
    SetSize(m_size.X, m_size.Y);
}

// The index counts the rows read by the last Load, not the rows now shown, and the row is added at
// the end rather than in its old place. The templates are kept as a plain pointer, hence the check
// that they still exist.
void CTableWidget::ReloadRow(int index)
{
    if (index < 0 || size_t(index) >= m_rowCopies.size() || !m_templates || !core::CSettingsGroup::IsLive(m_templates))
        return;
    LoadRow(*m_rowCopies[size_t(index)], *m_templates);
}

void CTableWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    ClearTable();
    m_templates = &templates;
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "table_template");
    m_defaultBack = ImageName(look.GetValue("default_back_image").c_str());

    const graphics::CImage strip{std::string_view(look.GetValue("lines_image"))};
    const misc::Vector<int> texture = strip.GetTextureSize();
    // The image holds 15 pieces side by side, and each loses a pixel column on both sides. An
    // image 150 wide gives pieces of 10, so piece 2 is read from x = 21 with a width of 8. Pieces
    // of 2 or less would leave no width, which is why the size must exceed 2.
    const int piece = texture.X / 15;
    for (int i = 0; i < 15; ++i) {
        m_lines[size_t(i)] = strip;
        if (strip.GetTexture() && piece > 2)
            m_lines[size_t(i)].SetSourceRect({1 + i * piece, 0, piece - 2, texture.Y});
        m_lines[size_t(i)].SetFlags(graphics::CImage::FlagIntDest);
    }
    // Without usable pieces the line size is zero, so the lines take no thickness.
    m_lineSize = strip.GetTexture() && piece > 2 ? FloatVector{float(piece - 2), float(texture.Y)} : FloatVector();

    m_pageRows = 0;
    group.ReadValue("table_height", m_pageRows);
    m_hasTitle = group.GetBoolValue("has_title");
    m_enableSelection = group.GetBoolValue("enable_selection");
    std::string selection = group.GetValue("selection_back");
    // The table's own setting wins; the template's is the fallback.
    if (selection.empty())
        selection = look.GetValue("default_selection_back");
    m_selectionBack = ImageName(selection.c_str());

    if (m_scroll) {
        // A second load replaces the scroll bar; the first one leaves the table with it.
        RemoveWidget(m_scroll);
        PurgeDeadWidgets();
        m_scroll = nullptr;
    }
    if (!look.GetValue("scroll_template").empty()) {
        m_scroll = new CScrollWidget();
        m_scroll->Load(look, templates);
        m_scroll->AddFlags(FlagHidden | FlagDisabled);
        m_scroll->SetButtonValue(ScrollButtonStep);
    }

    const core::CSettingsGroup& rows = group.GetNamedChild("rows");
    m_rowCopies.clear();
    bool first = true;
    for (const auto& child : rows.GetChildren()) {
        const bool isFirst = first;
        first = false;
        if (child->GetId().view() != "row")
            continue;
        auto copy = std::make_unique<core::CSettingsGroup>();
        // The row is loaded from a copy the table owns, so ReloadRow does not depend on the
        // caller's group.
        child->CopyTo(*copy);
        LoadRow(*copy, templates);
        m_rowCopies.push_back(std::move(copy));
        if (m_hasTitle && isFirst)
            for (Cell& cell : m_rows.back()) {
                // The title's cells go on the top layer because scrolled rows pass beneath them.
                cell.back->SetLayer(LayerAlwaysOnTop);
                cell.widget->SetLayer(LayerAlwaysOnTop);
            }
    }
    // Pads the shorter rows with empty cells, whose pointers are null. It has to come after the
    // title loop, which uses the pointers unchecked, and after the last row, when the column count
    // is final.
    for (Row& row : m_rows)
        row.resize(size_t(m_counts.X));
    // The scroll bar is placed from m_size, so the table is fitted first.
    FitCells();
    if (m_scroll) {
        m_scroll->SetValue(0);
        m_scroll->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
        m_scroll->SetOffset(m_size.X - m_scroll->GetSize().X, 0);
        m_scroll->SetSize(0, m_size.Y);
        AddWidget(m_scroll);
        UpdateScrollBar();
    }
    CWidget::Load(group, templates);
}

void CTableWidget::DoDraw(graphics::CRenderer* renderer) const
{
    CBaseWidget::DoDraw(renderer);
    // Only what the sizes cover: rows a script loaded since the last fitting have none yet.
    const int columns = std::min(m_counts.X, int(m_columnWidths.size()));
    const int rows = std::min({m_counts.Y, int(m_rowHeights.size()), int(m_rows.size())});
    if (columns <= 0 || rows <= 0)
        return;
    float W = 0;
    for (int j = 0; j < columns; ++j)
        W += m_columnWidths[size_t(j)];
    // H is the height of all sized rows, V the part shown and s the scroll shift. Five rows of 20
    // with m_pageRows 3, when paged and scrolled by 25, give H = 100, V = 60 and s = -25.
    const float H = SumHeights(rows), V = PagesRows() ? SumHeights(std::min(m_pageRows, rows)) : H;
    const float s = m_scroll && !m_scroll->HasAnyFlag(FlagDisabled) ? -m_scroll->GetValue() : 0.0f;
    const float lw = m_lineSize.X, lh = m_lineSize.Y;
    const auto line = [&](int pieceIndex, float x, float y, float w, float h) {
        m_lines[size_t(pieceIndex)].Draw(*renderer, misc::Rect<float>{x, y, w, h});
    };
    const auto drawRow = [&](const Row& row) {
        for (const Cell& cell : row) {
            if (cell.back)
                cell.back->Draw(renderer);
            if (cell.widget)
                cell.widget->Draw(renderer);
        }
    };
    std::vector<float> xs, ys;
    float columnsRight = 0;
    for (int j = 0; j + 1 < columns; ++j)
        xs.push_back(-lw / 2 + (columnsRight += m_columnWidths[size_t(j)]));
    for (int i = 0; i + 1 < rows; ++i)
        ys.push_back(-lh / 2 + s + SumHeights(i + 1));

    const bool titleBlock = m_hasTitle && PagesRows();
    int firstRow = 0;
    // The title and its lines are drawn unscrolled, before the clip area is set to the space below
    // them. Rows and lines scrolled up past the title are then cut off instead of covering it.
    if (titleBlock) {
        const float rh0 = m_rowHeights[0];
        drawRow(m_rows[0]);
        line(TopBorder, 0, 0, W, lh);
        line(LeftBorder, 0, 0, lw, V);
        line(RightBorder, W - lw, 0, lw, V);
        line(InnerHorizontal, 0, rh0 - lh / 2, W, lh);
        for (float x : xs) {
            line(InnerVertical, x, 0, lw, rh0);
            line(Crossing, x, rh0 - lh / 2, lw, lh);
        }
        line(LeftJunction, 0, rh0 - lh / 2, lw, lh);
        line(RightJunction, W - lw, rh0 - lh / 2, lw, lh);
        // Paired with PopState at the end under the same condition; a return added in between
        // would leave the clip area in force.
        renderer->PushState();
        renderer->SetClipPoly(misc::Poly4FromRect({0, rh0, W, V - rh0}));
        firstRow = 1;
    }
    // Drawn from the bottom up, so contents that stick out below a cell cover the row beneath.
    for (int r = rows - 1; r >= firstRow; --r)
        drawRow(m_rows[size_t(r)]);
    // From here on later pieces cover earlier ones: crossings hide where inner lines meet, borders
    // cover the line ends, junctions cover the borders, and corners come last.
    for (float y : ys)
        line(InnerHorizontal, 0, y, W, lh);
    // Starts at the scroll shift and runs the full height of the rows, so the verticals move with
    // the cells.
    for (float x : xs)
        line(InnerVertical, x, s, lw, H);
    for (float y : ys)
        for (float x : xs)
            line(Crossing, x, y, lw, lh);
    line(TopBorder, 0, 0, W, lh);
    // The frame uses V and no shift, so it stays put while the rows scroll.
    line(BottomBorder, 0, V - lh, W, lh);
    line(LeftBorder, 0, 0, lw, V);
    line(RightBorder, W - lw, 0, lw, V);
    for (float x : xs) {
        line(TopJunction, x, 0, lw, lh);
        line(BottomJunction, x, V - lh, lw, lh);
    }
    for (float y : ys) {
        line(LeftJunction, 0, y, lw, lh);
        line(RightJunction, W - lw, y, lw, lh);
    }
    line(TopLeft, 0, 0, lw, lh);
    line(TopRight, W - lw, 0, lw, lh);
    line(BottomRight, W - lw, V - lh, lw, lh);
    line(BottomLeft, 0, V - lh, lw, lh);
    if (titleBlock)
        renderer->PopState();
}

} // namespace kx::gui
