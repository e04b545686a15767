/*
 * Builds and edits a tree of rows, keeps the scroll bars matched to the visible ones and loads the
 * widget's look. A node owns its first child and its next sibling, while parent and previous links
 * are plain pointers, so link changes follow a strict order. Top-level rows hang below a hidden
 * root that is no row itself. The public calls check a request, relink through DetachNode and
 * InsertAfter, refresh the scroll ranges and then tell the handler through Ask.
 */
#include "gui/editor/TreeWidget.h"

#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "gui/WidgetFactory.h"
#include "gui/editor/TreeWalk.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/ScrollWidget.h"

#include <algorithm>
#include <unordered_set>

namespace kx::gui {

using treewalk::WalkNodes;

namespace {

graphics::CImage NoImage() { return graphics::CImage(static_cast<graphics::CTexture*>(nullptr)); }

CTreeWidget::NodePtr NewRoot()
{
    CTreeWidget::NodePtr root(new CTreeWidget::CNode(NoImage(), u"", 0, 0));
    // AddNode and MoveNodeTo refuse a parent without this flag, so the root needs it to take
    // top-level rows.
    root->RaiseFlag(CTreeWidget::FlagGroup);
    return root;
}

} // namespace

// ---- nodes ----

CTreeWidget::CNode::CNode(const graphics::CImage& icon, const std::u16string& text, int userType, int userData)
    : m_userData(userData), m_userType(userType), m_icon(icon), m_text(text)
{
}

CTreeWidget::CNode::~CNode()
{
    Reshaped();
    // Release the subtree and the sibling chain without recursion: a long chain would overflow the stack.
    std::vector<NodePtr> pending;
    if (m_firstChild)
        pending.push_back(std::move(m_firstChild));
    if (m_nextSibling)
        pending.push_back(std::move(m_nextSibling));
    while (!pending.empty()) {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        // A count of one means the local pointer is the last owner. Its links move to the list
        // first, so its own destructor finds nothing to release and the nesting stays one level
        // deep.
        if (node->GetRefCount() == 1) {
            if (node->m_firstChild)
                pending.push_back(std::move(node->m_firstChild));
            if (node->m_nextSibling)
                pending.push_back(std::move(node->m_nextSibling));
        } else {
            // Held elsewhere: it outlives its parent and its previous sibling, so it forgets them.
            node->m_parent = nullptr;
            node->m_prevSibling = nullptr;
        }
    }
}

CTreeWidget::CNode* CTreeWidget::CNode::GetLastChild() const
{
    // Walks the whole sibling chain, so the cost of appending grows with the number of children; a
    // node without children gives null.
    CNode* last = m_firstChild.get();
    while (last && last->m_nextSibling)
        last = last->m_nextSibling.get();
    return last;
}

void CTreeWidget::CNode::RaiseFlag(int bits)
{
    // For a single bit that is already set nothing happens, so Reshaped runs on a real change of
    // expansion and not on selection.
    if (!(m_flags & bits)) {
        m_flags |= bits;
        if (bits & FlagExpanded)
            Reshaped();
    }
}

void CTreeWidget::CNode::ClearFlag(int bits)
{
    if (m_flags & bits) {
        m_flags &= ~bits;
        if (bits & FlagExpanded)
            Reshaped();
    }
}

// ---- links ----

void CTreeWidget::AppendChild(CNode& node, CNode& parent)
{
    CNode::Reshaped();
    // InsertAfter reads the parent from the node, so it is set first. A parent without children
    // passes null, which puts the node in front.
    node.m_parent = &parent;
    node.m_nextSibling = nullptr;
    InsertAfter(node, parent.GetLastChild());
}

void CTreeWidget::InsertAfter(CNode& node, CNode* after)
{
    CNode::Reshaped();
    CNode& parent = *node.m_parent;
    // Null means the front of the parent's list, so the node's parent must be set before the call.
    if (!after) {
        if (parent.m_firstChild.get() == &node)
            return;
        // The node takes hold of the old first child before the parent lets go of it; the other
        // way round the whole chain could be released.
        node.m_nextSibling = parent.m_firstChild;
        if (node.m_nextSibling)
            node.m_nextSibling->m_prevSibling = &node;
        parent.m_firstChild = &node;
        node.m_prevSibling = nullptr;
        return;
    }
    if (node.m_prevSibling == after)
        return;
    // Keeps the rest of the chain owned while the links on both sides are rewritten.
    NodePtr next = after->m_nextSibling;
    if (next)
        next->m_prevSibling = &node;
    node.m_nextSibling = next;
    after->m_nextSibling = &node;
    node.m_prevSibling = after;
    node.m_parent = after->m_parent;
}

CTreeWidget::NodePtr CTreeWidget::DetachNode(CNode& node)
{
    CNode::Reshaped();
    // The links cleared below may be the last owners, so a reference is taken first. The caller
    // has to keep the returned pointer for as long as it uses the node, whose children stay
    // attached.
    NodePtr keep(&node);
    if (!node.m_prevSibling) {
        // Without a previous sibling the node is its parent's first child, so the parent's link is
        // the one to redirect.
        if (node.m_parent)
            node.m_parent->m_firstChild = node.m_nextSibling;
        if (node.m_nextSibling)
            node.m_nextSibling->m_prevSibling = nullptr;
    } else {
        node.m_prevSibling->m_nextSibling = node.m_nextSibling;
        if (node.m_nextSibling)
            node.m_nextSibling->m_prevSibling = node.m_prevSibling;
    }
    node.m_parent = nullptr;
    node.m_nextSibling = nullptr;
    node.m_prevSibling = nullptr;
    return keep;
}

bool CTreeWidget::IsInside(const CNode* node, const CNode& top)
{
    // A node counts as inside itself, and a null node is inside nothing. The climb follows parent
    // links, so it costs the depth and not the size of the subtree.
    for (; node; node = node->m_parent)
        if (node == &top)
            return true;
    return false;
}

bool CTreeWidget::ClearSubtreeSelection(CNode& top)
{
    bool found = false;
    // Starts below top, whose own flag is left alone. WalkNodes does not fit here, as it would run
    // on past the subtree to the end of the tree.
    CNode* node = top.GetFirstChild();
    while (node) {
        found |= node->ReadFlag(FlagSelected);
        node->ClearFlag(FlagSelected);
        if (node->GetFirstChild()) {
            node = node->GetFirstChild();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling but stops at top, so the siblings of
        // top are not reached.
        while (node != &top && !node->GetNextSibling())
            node = node->GetParent();
        node = node == &top ? nullptr : node->GetNextSibling();
    }
    return found;
}

// ---- widget ----

CTreeWidget::CTreeWidget() : CWidget(Id(), 0, BroadcastOnMouseUp), m_root(NewRoot()) {}

CTreeWidget::~CTreeWidget()
{
    m_vScroll = nullptr;
    m_hScroll = nullptr;
    m_handler = nullptr;
    m_colors.clear();
    // These are plain pointers into the tree, so they are cleared before the root releases the
    // nodes.
    m_draggedNode = m_dropTarget = m_anchor = nullptr;
    m_root = nullptr;
}

bool CTreeWidget::Ask(Events event, CNode& node, CNode* second)
{
    // Without a handler the answer is yes, so a tree nobody listens to allows its moves.
    if (!m_handler)
        return true;
    // The handler may change the tree; the nodes it is told about stay alive through the call.
    const NodePtr keepNode(&node), keepSecond(second);
    return m_handler(*this, event, node, second);
}

CScrollWidget* CTreeWidget::GetScroll(bool vertical) const { return vertical ? m_vScroll.get() : m_hScroll.get(); }

graphics::Color CTreeWidget::GetSlotColor(int slot) const
{
    const auto at = m_colors.find(slot);
    return at == m_colors.end() ? graphics::Color() : at->second;
}

float CTreeWidget::RowHeight() const { return m_font ? float(m_font->PixHeight) : 0.0f; }

float CTreeWidget::TextWidth(const CNode& node) const
{
    if (!m_font)
        return 0.0f;
    // The width is measured once per font and kept in the node, since measuring each row again at
    // every range update would be costly. Another font pointer causes a new measurement.
    if (node.m_widthFont != m_font) {
        node.m_textWidth = float(m_font->GetStringWidth(node.m_text));
        node.m_widthFont = m_font;
    }
    return node.m_textWidth;
}

CBaseWidget::FloatVector CTreeWidget::CheckSize() const
{
    if (m_checkTexture)
        return {float(m_checkTexture->GetWidth()), float(m_checkTexture->GetHeight())};
    // Without a box to draw, the whole expander cell still toggles the row.
    return {m_indent, RowHeight()};
}

CBaseWidget::FloatVector CTreeWidget::ScrollValues() const
{
    // X belongs to the horizontal bar and Y to the vertical one; a missing bar counts as
    // unscrolled.
    return {m_hScroll ? m_hScroll->GetValue() : 0.0f, m_vScroll ? m_vScroll->GetValue() : 0.0f};
}

CBaseWidget::FloatVector CTreeWidget::ScrollExtent() const
{
    // The room the bars take from the content: the vertical bar costs width and the horizontal one
    // height.
    return {m_vScroll ? m_vScroll->GetSize().X : 0.0f, m_hScroll ? m_hScroll->GetSize().Y : 0.0f};
}

void CTreeWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    // The page sizes depend on m_size, so they follow after the base class has stored it.
    UpdateScrollRanges();
}

CBaseWidget::FloatVector CTreeWidget::GetPreferredSize() const
{
    const FloatVector h = m_hScroll ? m_hScroll->GetPreferredSize() : FloatVector();
    const FloatVector v = m_vScroll ? m_vScroll->GetPreferredSize() : FloatVector();
    return {2 * m_indent + h.X + v.X, std::max(h.Y + v.Y, RowHeight())};
}

CTreeWidget::CNode* CTreeWidget::AddNode(const graphics::CImage& icon, const std::u16string& text, CNode* parent,
                                         int userType, int userData)
{
    // A null parent means the top level. A parent that is not a group gives a null result and
    // leaves the tree unchanged.
    CNode& under = parent ? *parent : *m_root;
    if (!under.ReadFlag(FlagGroup))
        return nullptr;
    NodePtr node(new CNode(icon, text, userType, userData));
    AppendChild(*node, under);
    UpdateScrollRanges();
    // The answer is ignored: the node is already linked and the event merely reports it.
    Ask(EventNodeAdded, *node, nullptr);
    return node.get();
}

bool CTreeWidget::MoveNodeTo(CNode& node, CNode* newParent, CNode* after)
{
    if (&node == m_root.get())
        return false;
    if (after && after->m_parent != newParent)
        return false;
    CNode& parent = newParent ? *newParent : *m_root;
    if (!parent.ReadFlag(FlagGroup))
        return false;
    // A node that is already in place counts as not moved, so MoveNode sends no EventNodeMoved for
    // it.
    if (node.m_parent == &parent && node.m_prevSibling == after)
        return false;
    // A node never goes below itself: the links would form a loop that owns itself.
    if (IsInside(&parent, node))
        return false;
    // Between detaching and inserting no link owns the node, so this pointer keeps it alive. The
    // parent is set before InsertAfter because that reads it.
    const NodePtr keep = DetachNode(node);
    node.m_parent = &parent;
    InsertAfter(node, after);
    return true;
}

bool CTreeWidget::MoveNode(CNode& node, CNode* newParent, CNode* after)
{
    const NodePtr keep(&node);
    // The handler sees a top-level target as null and not as the hidden root.
    CNode* asked = newParent == m_root.get() ? nullptr : newParent;
    if (!Ask(EventCheckNodeParent, node, asked))
        return false;
    // Read after the question, since the handler may have changed the tree. The former parent is
    // held as well, because it is handed to the handler after the move.
    CNode* formerParent = node.m_parent;
    const NodePtr keepFormer(formerParent);
    if (!MoveNodeTo(node, newParent, after))
        return false;
    UpdateScrollRanges();
    if (formerParent)
        Ask(EventNodeMoved, node, formerParent);
    return true;
}

void CTreeWidget::RemoveNode(CNode& node)
{
    if (&node == m_root.get() || !IsInTree(&node))
        return;
    // Detached first but held to the end, so the checks below and the handler still see a live
    // node with its subtree. Its parent link is now null, so a climb from a descendant ends at
    // this node.
    const NodePtr keep = DetachNode(node);
    // Every reference into the removed subtree goes, not only those to the node itself.
    if (IsInside(m_draggedNode, node) || IsInside(m_dropTarget, node))
        EndDrag();
    if (IsInside(m_anchor, node))
        m_anchor = nullptr;
    UpdateScrollRanges();
    Ask(EventNodeRemoved, node, nullptr);
}

void CTreeWidget::EndDrag()
{
    m_dragging = false;
    m_draggedNode = nullptr;
    m_dropTarget = nullptr;
}

void CTreeWidget::UpdateNodes()
{
    std::vector<CNode*> selected;
    GetSelectedNodes(selected);
    // Opens the ancestors of the selected nodes so their rows become visible; a selected node is
    // not opened itself. The ranges follow, because more rows may now show.
    for (CNode* node : selected)
        for (CNode* up = node->m_parent; up; up = up->m_parent)
            up->RaiseFlag(FlagExpanded);
    UpdateScrollRanges();
}

void CTreeWidget::Clear()
{
    CNode::Reshaped();
    // Swapping the root drops the old tree as a whole, without an EventNodeRemoved for its nodes.
    m_root = NewRoot();
    EndDrag();
    m_anchor = nullptr;
}

void CTreeWidget::UpdateScrollRanges()
{
    struct {
        float maxWidth = 0, height = 0;
    } measure;
    for (const VisibleRow& row : VisibleRows()) {
        // Right end of the row, with one indent more than its depth: depth 2, an indent of 16, an
        // icon 16 wide and a text of 60 give 48 + 16 + 60 = 124.
        const float right = float(row.depth + 1) * m_indent + row.node->m_icon.GetRect().Width + TextWidth(*row.node);
        measure.maxWidth = std::max(measure.maxWidth, right);
        measure.height += RowHeight();
    }
    const FloatVector extent = ScrollExtent();
    if (m_vScroll) {
        // Ten rows of 18 give a maximum of 181. The page is the height left after the horizontal
        // bar and the insets.
        m_vScroll->SetMaxValue(measure.height + 1);
        m_vScroll->SetPageSize(m_size.Y - extent.Y - m_insets.Top - m_insets.Bottom);
    }
    if (m_hScroll) {
        m_hScroll->SetMaxValue(measure.maxWidth + m_indent);
        const float page = m_size.X - extent.X - m_insets.Left - m_insets.Right;
        m_hScroll->SetPageSize(page);
        // One press of a bar button scrolls half a visible page sideways.
        m_hScroll->SetButtonValue(page / 2);
    }
    UpdateDropTarget();
}

void CTreeWidget::ScrollToNode(const CNode& node)
{
    // Adds up the position of the rows before the target: each passed row adds its height, each
    // level an indent. The walk enters expanded nodes only, so the target's ancestors must be
    // expanded for it to be found.
    struct Finder {
        const CTreeWidget& tree;
        const CNode* target;
        float x = 0, y = 0;
        bool Visit(CNode& n)
        {
            if (&n == target)
                return true;
            y += tree.RowHeight();
            return false;
        }
        void Down() { x += tree.m_indent; }
        void Up() { x -= tree.m_indent; }
    } finder{*this, &node};
    WalkNodes(m_root->GetFirstChild(), finder, true);
    if (m_hScroll)
        m_hScroll->SetValue(finder.x);
    // Leaves three rows above the target: with rows of 18, the eleventh row starts at 180 and
    // gives 126, while the third gives 36 - 54 and is held at 0.
    if (m_vScroll)
        m_vScroll->SetValue(std::max(0.0f, finder.y - 3 * RowHeight()));
}

CTreeWidget::CNode* CTreeWidget::FindNodeByUserData(int userData) const
{
    struct Finder {
        int value;
        CNode* found = nullptr;
        bool Visit(CNode& n)
        {
            // The first match in tree order wins when several nodes carry the same value.
            // Collapsed branches are searched too, and no match gives null.
            if (n.m_userData != value)
                return false;
            found = &n;
            return true;
        }
        void Down() {}
        void Up() {}
    } finder{userData};
    WalkNodes(m_root->GetFirstChild(), finder, false);
    return finder.found;
}

void CTreeWidget::GetSelectedNodes(std::vector<CNode*>& out) const
{
    // Old content is dropped. The result is in tree order, includes nodes in collapsed branches,
    // and does not keep the nodes alive.
    out.clear();
    struct Collector {
        std::vector<CNode*>& out;
        bool Visit(CNode& n)
        {
            if (n.ReadFlag(FlagSelected))
                out.push_back(&n);
            return false;
        }
        void Down() {}
        void Up() {}
    } collect{out};
    WalkNodes(m_root->GetFirstChild(), collect, false);
}

// The result is dropped and the parent gets no "selection_changed"; a caller that wants the notice
// sends it separately.
void CTreeWidget::ClearSelection() { ClearSubtreeSelection(*m_root); }

void CTreeWidget::SetScrollValue(bool vertical, float value)
{
    if (CScrollWidget* scroll = GetScroll(vertical))
        scroll->SetValue(value);
}

float CTreeWidget::GetScrollValue(bool vertical) const
{
    const CScrollWidget* scroll = GetScroll(vertical);
    return scroll ? scroll->GetValue() : 0.0f;
}

void CTreeWidget::NotifySelectionChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("selection_changed", this);
}

void CTreeWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "tree_template");
    const std::string& fontName = look.GetValue("font");
    // An empty font name leads to the short path in LoadLook, the same one a null font takes.
    LoadLook(group, templates, fontName.empty() ? nullptr : core::CFontManager::Instance().GetItem(fontName.c_str()));
}

void CTreeWidget::LoadLook(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                           const graphics::CFont* font)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "tree_template");
    if (const core::CSettingsGroup* insets = look.GetNamedChildRef("insets"))
        SetInsets(ReadInsets(*insets));
    // The order of the keys fixes the slot numbers that GetSlotColor is asked for, so a new colour
    // belongs at the end.
    const char* const colorKeys[] = {"color_text_normal", "color_text_selected", "color_selection",
                                     "color_drag_target"};
    for (int slot = 0; slot < 4; ++slot)
        m_colors[slot] = core::GetSettingColor(look, colorKeys[slot]);
    // Insets and colours are already read at this point, but no scroll bars are made, which is why
    // the other methods test them for null.
    if (!font) {
        // Without a font there are no rows to lay out, but the tree still takes its id and place from the layout.
        CWidget::Load(group, templates);
        return;
    }
    m_font = font;
    ReadGuiLength(look, "offset", m_indent);
    ReadGuiLength(look, "drag_line_length", m_dragLineLength);
    const std::string& checkName = look.GetValue("check_texture");
    if (!checkName.empty()) {
        const graphics::CTexture* check = core::CTextureManager::Instance().GetItem(checkName);
        // A texture without exactly two frames is not taken, and CheckSize then uses the expander
        // cell if no texture was set before.
        if (check && check->EnumFrames() == 2)
            m_checkTexture = check;
    }
    m_vScroll = new CScrollWidget();
    m_vScroll->Load(look.GetNamedChild("vertical_scroll"), templates);
    m_hScroll = new CScrollWidget();
    m_hScroll->Load(look.GetNamedChild("horizontal_scroll"), templates);

    // Has to come after the font, the indent and the bars, because the preferred size is made up
    // of them.
    const FloatVector size = GetPreferredSize();
    const misc::Rect<float> content{m_insets.Left, m_insets.Top, size.X - (m_insets.Left + m_insets.Right),
                                    size.Y - (m_insets.Top + m_insets.Bottom)};
    const FloatVector v = m_vScroll->GetSize(), h = m_hScroll->GetSize();
    m_vScroll->SetOffset(content.X + content.Width - v.X, content.Y);
    // Each bar stops short of the other, which leaves the corner where they would meet free.
    m_vScroll->SetSize(v.X, content.Height - h.Y);
    m_vScroll->SetAnchors(AnchorRight | AnchorTop | AnchorBottom);
    // One notch of the wheel is set by the row height, so the step follows the font.
    m_vScroll->SetMouseWheelK(RowHeight());
    m_vScroll->SetButtonValue(RowHeight());
    m_hScroll->SetOffset(content.X, content.Y + content.Height - h.Y);
    m_hScroll->SetSize(content.Width - v.X, h.Y);
    m_hScroll->SetAnchors(AnchorLeft | AnchorRight | AnchorBottom);

    boost::intrusive_ptr<CImageWidget> background(
        new CImageWidget(Id(look.GetValue("background").c_str()), Id(), 0, 0));
    graphics::CImage& image = background->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    background->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    background->SetSize(size.X, size.Y);
    // Calls UpdateScrollRanges, so the bars already have a range before they become child widgets.
    SetSize(size.X, size.Y);
    AddWidget(background);
    AddWidget(m_vScroll);
    AddWidget(m_hScroll);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
