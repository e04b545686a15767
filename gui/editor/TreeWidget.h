#pragma once
// The editor's tree: indented rows of nodes (expander box, icon, text) under two scroll widgets, with
// selection, expansion and drag-and-drop re-parenting, asking an event handler before and after changes.

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kx::graphics {
class CFont;
class CTexture;
} // namespace kx::graphics
namespace kx::lua {
class CLua;
}

namespace kx::gui {

class CScrollWidget;

class CTreeWidget : public CWidget {
public:
    enum NodeFlags : int { FlagSelected = 1, FlagExpanded = 2, FlagGroup = 4 };

    // A parent owns its first child and every node owns its next sibling; parent and previous links are
    // back pointers.
    class CNode : public misc::CRefCountedObj {
    public:
        CNode(const graphics::CImage& icon, const std::u16string& text, int userType, int userData);
        ~CNode() override;
        CNode(const CNode&) = delete;
        CNode& operator=(const CNode&) = delete;

        // Counts every change of any tree's shape (links, flags, nodes gone): a cache of visible rows made at
        // one count is good while the count stays.
        static uint64_t ShapeCount() { return s_shapeCount; }

        graphics::CImage& GetIcon() { return m_icon; }
        const graphics::CImage& GetIcon() const { return m_icon; }
        void SetText(const std::u16string& text)
        {
            m_text = text;
            m_widthFont = nullptr;
        }
        const std::u16string& GetText() const { return m_text; }
        void SetUserType(int type) { m_userType = type; }
        int GetUserType() const { return m_userType; }
        void SetUserData(int data) { m_userData = data; }
        int GetUserData() const { return m_userData; }
        void SetColor(const graphics::Color& color) { m_color = color; }
        const graphics::Color& GetColor() const { return m_color; }
        CNode* GetParent() const { return m_parent; }
        CNode* GetFirstChild() const { return m_firstChild.get(); }
        CNode* GetNextSibling() const { return m_nextSibling.get(); }
        CNode* GetPrevSibling() const { return m_prevSibling; }
        CNode* GetLastChild() const;
        // Sets the bits only when none of them is set yet.
        void RaiseFlag(int bits);
        bool ReadFlag(int bits) const { return (m_flags & bits) != 0; }
        // Clears all the bits when any of them is set.
        void ClearFlag(int bits);
        int GetFlags() const { return m_flags; }

    private:
        friend class CTreeWidget;

        // What every walk reads comes first, together: a walk over a large tree touches little else.
        CNode* m_parent = nullptr;
        boost::intrusive_ptr<CNode> m_firstChild;
        CNode* m_prevSibling = nullptr;
        boost::intrusive_ptr<CNode> m_nextSibling;
        int m_flags = 0;
        // The text's width in the font that measured it: every layout, draw and hit test needs it.
        static void Reshaped() { ++s_shapeCount; }
        static inline uint64_t s_shapeCount = 0;
        mutable float m_textWidth = 0;
        mutable const graphics::CFont* m_widthFont = nullptr;
        graphics::Color m_color{0, 0, 0, 0};
        int m_userData;
        int m_userType;
        graphics::CImage m_icon;
        std::u16string m_text;
    };
    using NodePtr = boost::intrusive_ptr<CNode>;

    enum Events : int {
        EventNodeAdded = 0,
        EventNodeMoved = 1,
        EventNodeRemoved = 2,
        EventCheckNodeParent = 3,
        EventIconClicked = 4,
        EventTextDoubleClick = 5,
        EventOnNodeSelection = 6,
    };
    enum DropPositions : int { DropAbove = 0, DropInto = 1, DropBelow = 2 };
    enum ColorSlots : int { ColorTextNormal, ColorTextSelected, ColorSelection, ColorDragTarget };
    // Asked or told: (tree, event, node, second node); the result answers the question events only.
    using EventHandler = std::function<bool(CTreeWidget&, Events, CNode&, CNode*)>;

    CTreeWidget();
    ~CTreeWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;

    // Load with the row font given (null stops the load as a missing font does).
    void LoadLook(const core::CSettingsGroup& group, const core::CSettingsGroup& templates,
                  const graphics::CFont* font);

    // Calls the global Lua function of that name; a failed call answers false.
    void SetEventHandler(lua::CLua& host, const std::string& functionName);
    void SetEventHandler(EventHandler handler) { m_handler = std::move(handler); }

    CNode* AddNode(const graphics::CImage& icon, const std::u16string& text, CNode* parent, int userType, int userData);
    CNode* AddNode(const graphics::CImage& icon, const std::u16string& text, int userType, int userData)
    {
        return AddNode(icon, text, nullptr, userType, userData);
    }
    bool MoveNode(CNode& node, CNode* newParent, CNode* after);
    void RemoveNode(CNode& node);
    void UpdateNodes();
    void Clear();
    void ScrollToNode(const CNode& node);
    void FindNodeByPos(const FloatVector& pos, CNode*& node, misc::Rect<float>& rect) const;
    CNode* FindNodeByUserData(int userData) const;
    CNode* GetFirstNode() { return m_root->GetFirstChild(); }
    const CNode* GetFirstNode() const { return m_root->GetFirstChild(); }
    void GetSelectedNodes(std::vector<CNode*>& out) const;
    void ClearSelection();
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;

    CNode& GetRoot() const { return *m_root; }
    CScrollWidget* GetScroll(bool vertical) const;
    const graphics::CFont* GetFont() const { return m_font; }
    graphics::Color GetSlotColor(int slot) const;
    bool IsDragging() const { return m_dragging; }
    CNode* GetDraggedNode() const { return m_draggedNode; }
    CNode* GetDropTarget() const { return m_dropTarget; }
    int GetDropPosition() const { return m_dropPosition; }
    CNode* GetSelectionAnchor() const { return m_anchor; }

private:
    struct RowMetrics;

    static void AppendChild(CNode& node, CNode& parent);
    static void InsertAfter(CNode& node, CNode* after);
    static NodePtr DetachNode(CNode& node);
    static bool ClearSubtreeSelection(CNode& top);
    static bool IsInside(const CNode* node, const CNode& top);

    bool Ask(Events event, CNode& node, CNode* second);
    bool IsInTree(const CNode* node) const { return node && IsInside(node, *m_root); }
    bool MoveNodeTo(CNode& node, CNode* newParent, CNode* after);
    void UpdateScrollRanges();
    void UpdateDropTarget();
    void NotifySelectionChanged();
    void ToggleExpanded(CNode& node);
    void EndDrag();
    bool IsIntoHighlighted(const CNode& target, int position) const;
    CNode* WouldBeParent(CNode* target, int position) const;
    FloatVector ScrollValues() const;
    FloatVector ScrollExtent() const;
    float RowHeight() const;
    FloatVector CheckSize() const;
    float TextWidth(const CNode& node) const;

    NodePtr m_root;
    // The expanded rows in drawing order with their depth, remade when any tree's shape changed since.
    struct VisibleRow {
        CNode* node;
        int depth;
    };
    const std::vector<VisibleRow>& VisibleRows() const;
    mutable std::vector<VisibleRow> m_rows;
    mutable uint64_t m_rowsShape = ~uint64_t(0);
    const graphics::CFont* m_font = nullptr;
    const graphics::CTexture* m_checkTexture = nullptr;
    float m_indent = 0;
    std::map<int, graphics::Color> m_colors;
    float m_dragLineLength = 0;
    bool m_dragging = false;
    FloatVector m_dragPos;
    CNode* m_draggedNode = nullptr;
    CNode* m_dropTarget = nullptr;
    int m_dropPosition = DropAbove;
    CNode* m_anchor = nullptr;
    EventHandler m_handler;
    boost::intrusive_ptr<CScrollWidget> m_hScroll;
    boost::intrusive_ptr<CScrollWidget> m_vScroll;
};

} // namespace kx::gui
