// The tree's rows: drawing, hit testing, and the mouse (selection, expanders, drag and drop, wheel).
#include "gui/editor/TreeWidget.h"

#include "core/misc/Poly.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "gui/editor/TreeWalk.h"
#include "gui/widgets/ScrollWidget.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

using treewalk::WalkNodes;

namespace {

// The first of count rows P apart (row i at i * P) that can lie below offset: rows before it lie wholly above.
// Rows of no height are all searched.
size_t FirstRowBelow(float offset, float P, size_t count)
{
    // Written as !(P > 0) so that a NaN height also starts the search at row 0, as does an offset
    // at or above the first row.
    if (!(P > 0) || !(offset > 0))
        return 0;
    // One row is taken off as a margin for rounding: with offset 50 and P 20 the quotient floors
    // to 2 and the search starts at row 1, though row 1 ends at 40. Callers must therefore still
    // test each row they get. The result is capped at count, which makes their loops end at once.
    const double first = std::floor(double(offset) / double(P)) - 1;
    return first <= 0 ? 0 : std::min(count, size_t(first));
}

// Half-open: the left and top edges belong to the rectangle, the right and bottom edges do not, so
// touching rectangles never both claim a point.
bool Contains(const misc::Rect<float>& r, float x, float y)
{
    return r.X <= x && x < r.X + r.Width && r.Y <= y && y < r.Y + r.Height;
}

// A colour with all four channels zero, the node's default, means none was set. Opaque black still
// counts as set because its alpha is not zero.
bool HasOwnColor(const graphics::Color& c) { return ((c.r | c.g | c.b | c.a) & 0xff) != 0; }

} // namespace

bool CTreeWidget::IsIntoHighlighted(const CNode& target, int position) const
{
    if (!target.ReadFlag(FlagGroup))
        return false;
    // Just below an expanded group with children the next row is its first child, not a sibling,
    // so that position counts as a drop into the group. OnMouseUp uses this same test, so the
    // highlight and the move agree.
    return position == DropInto || (position == DropBelow && target.ReadFlag(FlagExpanded) && target.GetFirstChild());
}

// For a top-level target dropped above or below, this is the root node, not null; null comes back
// when there is no target.
CTreeWidget::CNode* CTreeWidget::WouldBeParent(CNode* target, int position) const
{
    if (!target)
        return nullptr;
    return IsIntoHighlighted(*target, position) ? target : target->GetParent();
}

void CTreeWidget::DoDraw(graphics::CRenderer* renderer) const
{
    CWidget::DoDraw(renderer);
    if (!m_font)
        return;
    const FloatVector scroll = ScrollValues(), extent = ScrollExtent();
    renderer->PushState();
    // The scroll widgets' extent is taken off the right and bottom so that rows are not drawn
    // under them.
    const misc::Rect<float> area{m_insets.Left, m_insets.Top, m_size.X - extent.X - m_insets.Left - m_insets.Right,
                                 m_size.Y - extent.Y - m_insets.Top - m_insets.Bottom};
    renderer->SetClipPoly(misc::Poly4FromRect(area));
    // From here on coordinates are row coordinates, with row 0 at y 0; the clip above was given in
    // widget coordinates, before this shift.
    renderer->ApplyMatrix(misc::MatrixTranslation(m_insets.Left - scroll.X, m_insets.Top - scroll.Y));

    // Rows start at x 0 here, as the hit test places them: what is drawn is where a click lands.
    struct Drawer {
        const CTreeWidget& tree;
        graphics::CRenderer& r;
        FloatVector check;
        float P, I, x = 0, y = 0;
        void DrawRow(const CNode& n)
        {
            bool highlighted = n.ReadFlag(FlagSelected), into = false;
            const misc::Rect<float> icon = n.GetIcon().GetRect();
            const float textX = x + I + icon.Width;
            if (tree.m_dragging && &n == tree.m_dropTarget) {
                // A drop into a group colours its text band; any other drop draws a line at the
                // row's top or bottom edge, where the node would go.
                if (tree.IsIntoHighlighted(n, tree.m_dropPosition)) {
                    highlighted = into = true;
                } else {
                    const float e = tree.m_dropPosition == DropAbove ? 0 : P;
                    r.RenderLine({textX, y + e}, {textX + tree.m_dragLineLength, y + e},
                                 tree.GetSlotColor(ColorDragTarget));
                }
            }
            if (n.ReadFlag(FlagGroup) && tree.m_checkTexture) {
                // Frame 1 marks a collapsed group that has children. An empty group gets frame 0
                // whether or not it is expanded, as there is nothing to open.
                const unsigned frame = n.GetFirstChild() && !n.ReadFlag(FlagExpanded) ? 1 : 0;
                r.RenderTexture(tree.m_checkTexture, x + (I - check.X) / 2, y + (P - check.Y) / 2, frame,
                                graphics::Color(255, 255, 255, 255));
            }
            n.GetIcon().Draw(r, x + I, y + (P - icon.Height) / 2);
            // The band is drawn before the string, otherwise it would cover the text.
            if (highlighted)
                r.RenderFilledPoly4(misc::Poly4FromRect({textX, y, tree.TextWidth(n), P}),
                                    tree.GetSlotColor(into ? ColorDragTarget : ColorSelection));
            graphics::Color color = tree.GetSlotColor(highlighted ? ColorTextSelected : ColorTextNormal);
            // The node's own colour gives way on a highlighted row, where the slot's text colour
            // is the one meant to go with the band.
            if (HasOwnColor(n.GetColor()) && !highlighted)
                color = n.GetColor();
            r.RenderString(tree.m_font, n.GetText(), textX, y, -1, -1, 1.0f, color, graphics::Color(0, 0, 0, 0));
        }
    } drawer{*this, *renderer, CheckSize(), RowHeight(), m_indent};
    // Only the rows in view are visited: row i lies at i * P, and rows wholly outside the clip are skipped.
    const float top = scroll.Y, bottom = scroll.Y + area.Height;
    const std::vector<VisibleRow>& rows = VisibleRows();
    // With P 20, scroll 100 and a clip 60 high, the search starts at row 3. Row 3 ends at 80 and
    // is skipped, rows 4 to 8 are drawn, and row 9 at 180 ends the loop.
    for (size_t i = FirstRowBelow(top - drawer.P, drawer.P, rows.size()); i < rows.size(); ++i) {
        drawer.y = float(i) * drawer.P;
        if (drawer.y > bottom)
            break;
        if (drawer.y + drawer.P < top)
            continue;
        drawer.x = float(rows[i].depth) * drawer.I;
        drawer.DrawRow(*rows[i].node);
    }
    renderer->PopState();
}

void CTreeWidget::FindNodeByPos(const FloatVector& pos, CNode*& node, misc::Rect<float>& rect) const
{
    node = nullptr;
    rect = {0, 0, 0, 0};
    const FloatVector scroll = ScrollValues();
    const float P = RowHeight(), x0 = m_insets.Left - scroll.X, y0 = m_insets.Top - scroll.Y;
    // Rows are P apart and P + 1 high: a point lies in at most two of them, the first that holds it wins.
    const std::vector<VisibleRow>& rows = VisibleRows();
    // The extra P + 1 matches the hit height. With P 20, y0 0 and a point at 40.5, both row 1 (20
    // to 41) and row 2 (from 40) can hold it, and row 1 is tried first. If the point is outside
    // row 1 sideways, row 2 still gets its chance.
    for (size_t i = FirstRowBelow(pos.Y - y0 - P - 1, P, rows.size()); i < rows.size(); ++i) {
        const float y = y0 + float(i) * P;
        // Later rows lie lower still, so nothing further can match. A point exactly on a row's top
        // edge is not in that row.
        if (!(pos.Y > y))
            return;
        if (pos.Y < y + P + 1) {
            const CNode& n = *rows[i].node;
            // The rectangle spans the expander cell, icon and text in widget coordinates; the
            // mouse handlers split it up again by the same widths.
            const misc::Rect<float> hit{x0 + float(rows[i].depth) * m_indent, y,
                                        m_indent + n.GetIcon().GetRect().Width + TextWidth(n), P + 1};
            if (Contains(hit, pos.X, pos.Y)) {
                node = rows[i].node;
                rect = hit;
                return;
            }
        }
    }
}

const std::vector<CTreeWidget::VisibleRow>& CTreeWidget::VisibleRows() const
{
    // The count is shared by all trees, so a change in another tree also causes a rebuild here,
    // which costs time but gives the same rows. The rows hold plain pointers, so they must not be
    // used once the count has moved on.
    if (m_rowsShape == CNode::ShapeCount())
        return m_rows;
    struct Collector {
        std::vector<VisibleRow>& rows;
        int depth = 0;
        bool Visit(CNode& n)
        {
            rows.push_back({&n, depth});
            return false;
        }
        void Down() { ++depth; }
        void Up() { --depth; }
    } collect{m_rows};
    m_rows.clear();
    WalkNodes(m_root->GetFirstChild(), collect, true);
    m_rowsShape = CNode::ShapeCount();
    return m_rows;
}

void CTreeWidget::UpdateDropTarget()
{
    if (!m_dragging || !m_draggedNode)
        return;
    // Read before the target and position are overwritten below: the handler is asked only when
    // the would-be parent differs from the one the last target gave.
    CNode* previousParent = WouldBeParent(m_dropTarget, m_dropPosition);
    CNode* target = nullptr;
    misc::Rect<float> r;
    FindNodeByPos(m_dragPos, target, r);
    m_dropTarget = nullptr;
    if (!target)
        return;
    const float rel = m_dragPos.Y - r.Y;
    int position;
    // A group row has three zones, a leaf only two. With a row 21 high, a group takes above for
    // less than 7, into from 7 to below 14, and below from 14; a leaf splits at 10.5.
    if (target->ReadFlag(FlagGroup))
        position = rel < r.Height / 3 ? DropAbove : (rel < 2 * r.Height / 3 ? DropInto : DropBelow);
    else
        position = rel < r.Height / 2 ? DropAbove : DropBelow;
    CNode* newParent = WouldBeParent(target, position);
    CNode* dragged = m_draggedNode;
    // A node dropped into its own subtree would become its own ancestor and cut that branch off
    // from the root.
    if (IsInside(newParent, *dragged))
        return;
    // The node itself is no target, and between siblings the other two drops would put it back
    // where it already is.
    if (target == dragged || (position == DropAbove && target == dragged->GetNextSibling()) ||
        (position == DropBelow && target == dragged->GetPrevSibling()))
        return;
    m_dropPosition = position;
    if (newParent != previousParent && m_handler) {
        // Keeps the target alive through the handler, so that IsInTree can still look at it if the
        // handler removed it.
        const NodePtr keepTarget(target);
        const bool allowed = Ask(EventCheckNodeParent, *dragged, newParent == m_root.get() ? nullptr : newParent);
        // The handler may have ended the drag or removed the nodes.
        if (!allowed || !m_dragging || m_draggedNode != dragged || !IsInTree(target))
            return;
    }
    // Set only after every test has passed; each earlier return leaves it null, which OnMouseUp
    // takes as no drop.
    m_dropTarget = target;
}

void CTreeWidget::ToggleExpanded(CNode& node)
{
    if (node.ReadFlag(FlagExpanded)) {
        node.ClearFlag(FlagExpanded);
        // Collapsing hides the rows below, so their selection is dropped too and no hidden node
        // stays selected.
        if (ClearSubtreeSelection(node))
            NotifySelectionChanged();
    } else {
        node.RaiseFlag(FlagExpanded);
    }
    UpdateScrollRanges();
}

bool CTreeWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    if (broadcast)
        return false;
    const FloatVector at{float(pos.X), float(pos.Y)};
    CNode* hit = nullptr;
    misc::Rect<float> r;
    FindNodeByPos(at, hit, r);
    if (!hit) {
        if (ClearSubtreeSelection(*m_root))
            NotifySelectionChanged();
        return false;
    }
    // Holds the node for the rest of the method, since handler calls may remove it from the tree.
    const NodePtr node(hit);
    const float P = RowHeight(), I = m_indent;
    const FloatVector check = CheckSize();
    // The same centring as in DrawRow: with an indent of 20 and a box 12 wide, the box runs from 4
    // to 16 within its cell. Change both together.
    if (Contains({r.X + (I - check.X) / 2, r.Y + (P - check.Y) / 2, check.X, check.Y}, at.X, at.Y)) {
        ToggleExpanded(*node);
        return true;
    }
    const misc::Rect<float> icon = node->GetIcon().GetRect();
    // The press is used up only if the handler answers true; with no handler or a false answer it
    // goes on to select the node.
    if (Contains({r.X + I, r.Y + (P - icon.Height) / 2, icon.Width, icon.Height}, at.X, at.Y) && m_handler &&
        Ask(EventIconClicked, *node, nullptr))
        return true;

    CNode* parent = node->GetParent();
    // A range needs an anchor that is another child of the same parent. Otherwise Shift has no
    // effect and the press is treated as a Control or plain one.
    if ((keyboardState & ShiftPressed) && m_anchor && m_anchor != node && parent && m_anchor->GetParent() == parent) {
        const NodePtr keepParent(parent);
        ClearSubtreeSelection(*parent);
        std::vector<NodePtr> children;
        // A held copy of the children, because the handler called in the loop may change the
        // sibling list.
        for (CNode* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
            children.emplace_back(child);
        const CNode* ends[] = {m_anchor, node.get()};
        int counter = 0;
        // The counter is 0 before the range, 1 inside and 2 at its far end, so either end may come
        // first. With children A B C D, anchor D and a press on B, the handler is asked about B, C
        // and D. The anchor stays for the next range.
        for (const NodePtr& child : children) {
            if (child.get() == ends[0] || child.get() == ends[1])
                ++counter;
            if (counter > 0 && Ask(EventOnNodeSelection, *child, nullptr))
                child->RaiseFlag(FlagSelected);
            if (counter == 2)
                break;
        }
    } else if (keyboardState & ControlPressed) {
        m_anchor = node.get();
        // Other selected nodes are left alone, and only selecting asks the handler; deselecting
        // does not.
        if (node->ReadFlag(FlagSelected))
            node->ClearFlag(FlagSelected);
        else if (Ask(EventOnNodeSelection, *node, nullptr))
            node->RaiseFlag(FlagSelected);
    } else {
        m_anchor = node.get();
        ClearSubtreeSelection(*m_root);
        if (Ask(EventOnNodeSelection, *node, nullptr) && IsInTree(node.get())) {
            node->RaiseFlag(FlagSelected);
            m_dragging = true;
            m_dragPos = at;
            m_draggedNode = node.get();
            m_dropTarget = nullptr;
            // The pointer is still on the dragged node, which is refused as a target, so a plain
            // click released in place moves nothing.
            UpdateDropTarget();
        }
    }
    NotifySelectionChanged();
    return true;
}

bool CTreeWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    const bool taken = CWidget::OnMouseMove(pos, keyboardState, broadcast);
    if (m_dragging) {
        m_dragPos = {float(pos.X), float(pos.Y)};
        const float P = RowHeight();
        const FloatVector extent = ScrollExtent();
        const FloatVector area{m_size.X - extent.X, m_size.Y - extent.Y};
        const auto nudge = [](CScrollWidget* scroll, float at, float P, float length) {
            if (!scroll)
                return;
            // Each mouse move within one row height of an edge scrolls by one unit: with P 20 and
            // a length of 200, at 20 or less it goes back and at 180 or more forward. A pointer
            // held still does not scroll.
            if (at <= P)
                scroll->SetValue(scroll->GetValue() - 1);
            else if (at >= length - P)
                scroll->SetValue(scroll->GetValue() + 1);
        };
        nudge(m_hScroll.get(), m_dragPos.X, P, area.X);
        nudge(m_vScroll.get(), m_dragPos.Y, P, area.Y);
        // Comes after the scrolling, which may have put another row under the pointer.
        UpdateDropTarget();
    }
    return taken;
}

bool CTreeWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseUp(pos, button, keyboardState, broadcast))
        return true;
    const bool wasDragging = m_dragging;
    // Must run while m_dragging is still set, as it returns at once otherwise and the drop would
    // use a stale target.
    UpdateDropTarget();
    m_dragging = false;
    if (!wasDragging || !m_dropTarget || !m_draggedNode || broadcast) {
        // A drag that ended outside leaves no target behind for a later click's release to drop on.
        m_dropTarget = nullptr;
        return false;
    }
    // The move and the handler may drop the tree's own references, so all three nodes are held
    // until the end.
    const NodePtr dragged(m_draggedNode), target(m_dropTarget);
    const NodePtr oldParent(dragged->GetParent());
    bool moved = false;
    if (IsIntoHighlighted(*target, m_dropPosition)) {
        CNode* last = target->GetLastChild();
        // A node that is already the group's last child stays where it is, with no event sent.
        if (last != dragged) {
            // An empty group is opened so that the dropped node can be seen.
            if (!target->GetFirstChild())
                target->RaiseFlag(FlagExpanded);
            moved = MoveNodeTo(*dragged, target.get(), last);
        }
    } else {
        // Above a target means after its previous sibling: in A B C, dropping C above B gives A,
        // and dropping it above A gives null.
        CNode* after = m_dropPosition == DropBelow ? target.get() : target->GetPrevSibling();
        moved = MoveNodeTo(*dragged, target->GetParent(), after);
    }
    m_dropTarget = nullptr;
    if (moved) {
        dragged->ClearFlag(FlagSelected);
        ClearSubtreeSelection(*dragged);
        // The ranges are brought up to date before the handler hears of the move, so it sees the
        // new layout.
        UpdateScrollRanges();
        if (oldParent)
            Ask(EventNodeMoved, *dragged, oldParent.get());
        NotifySelectionChanged();
    }
    return true;
}

bool CTreeWidget::OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast)
{
    if (CWidget::OnDoubleClick(pos, keyboardState, broadcast))
        return true;
    const FloatVector at{float(pos.X), float(pos.Y)};
    CNode* hit = nullptr;
    misc::Rect<float> r;
    FindNodeByPos(at, hit, r);
    if (!hit)
        return false;
    const NodePtr node(hit);
    const float P = RowHeight(), I = m_indent;
    const misc::Rect<float> icon = node->GetIcon().GetRect();
    if (m_handler && Contains({r.X, r.Y + (P - icon.Height) / 2, icon.Width, icon.Height}, at.X, at.Y) &&
        Ask(EventIconClicked, *node, nullptr))
        return true;
    // The text's part of the row: with an indent of 20, an icon 16 wide and a row 100 wide, it
    // starts at 36 and is 64 wide.
    if (m_handler && Contains({r.X + I + icon.Width, r.Y, r.Width - I - icon.Width, r.Height}, at.X, at.Y) &&
        Ask(EventTextDoubleClick, *node, nullptr))
        return true;
    // Reached when no handler took the double click; a handler that answered false may still have
    // removed the node, hence the test.
    if (IsInTree(node.get()))
        ToggleExpanded(*node);
    return true;
}

bool CTreeWidget::OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseWheel(pos, steps, keyboardState, broadcast))
        return true;
    if (!m_vScroll)
        return false;
    const bool taken = m_vScroll->OnMouseWheel(pos, steps, keyboardState, broadcast);
    // The wheel moves rows under a resting pointer, so during a drag the target is worked out
    // again from the last drag position.
    UpdateDropTarget();
    return taken;
}

} // namespace kx::gui
