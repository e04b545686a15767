#pragma once
// One box of a widget's layout: a "vbox", "hbox" or "spacer" of the widget's settings, or the root box of a
// widget. Boxes size their children along the main axis by fixed size and flex share, stretch or align them
// across it, and place the run of children with packing and insets; a tree spans a widget and the child widgets
// declared in its settings.

#include "core/misc/Vector.h"
#include "gui/Insets.h"

#include <memory>
#include <vector>

namespace kx::core {
class CSettingsGroup;
}

namespace kx::gui {

class CBaseWidget;

// A widget's own box lives inside the widget and goes with it: the tree that holds it (its parent box) forgets it
// then, and the boxes below forget their parent. A box of its own ("vbox", "hbox", "spacer") belongs to the box
// whose run holds it.
class CLayoutBox {
public:
    using FloatVector = misc::Vector<float>;
    enum Pack { PackStart = 0, PackCenter = 1, PackEnd = 2 };
    enum Align { AlignStretch = 0, AlignStart = 1, AlignCenter = 2, AlignEnd = 3 };

    // widget: the widget this box sizes and places, which holds the box; null for boxes of their own.
    explicit CLayoutBox(CBaseWidget* widget);
    ~CLayoutBox();
    CLayoutBox(const CLayoutBox&) = delete;
    CLayoutBox& operator=(const CLayoutBox&) = delete;

    // Reads the layout keys and builds the child boxes; widgets declared inside become children of owner.
    void Parse(const core::CSettingsGroup& group, const core::CSettingsGroup& templates, CBaseWidget* owner);
    // Back to the keys of a new box, with no children; it keeps its place in a parent's run.
    void Reset();

    // The minimum only grows; the box grows with it.
    void SetMinSize(float width, float height);
    // Clamped to the minimum; sizes the widget (which lays itself out) or the child boxes.
    void SetBoxSize(float width, float height);
    void LayoutChildren();
    // LayoutChildren and then PlaceChildren(0, 0, true), in one walk over each run.
    void ArrangeChildren();
    // root: the box of the widget whose coordinates (x, y) are in; such a widget is not moved.
    void PlaceChildren(float x, float y, bool root);
    // Bottom-up: every box takes the size its content needs.
    void FitToContent();
    // What FitToContent would give, without changing any box.
    FloatVector CalcPreferredSize() const;
    // Leaves the run that holds this box, when that run lies in root's tree.
    void LeaveTreeOf(const CLayoutBox& root);
    // The widget's children left it: the boxes below go.
    void ClearBoxes();

    FloatVector GetSize() const;
    const FloatVector& GetMinSize() const { return m_minSize; }
    Insets<float> GetInsets() const;
    void SetInsets(const Insets<float>& insets);
    unsigned GetFlex() const { return m_flex; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    CBaseWidget* GetWidget() const { return m_widget; }
    // The box whose run holds this one, or null.
    const CLayoutBox* GetParentBox() const { return m_parent; }
    const std::vector<CLayoutBox*>& GetBoxes() const { return m_boxes; }

private:
    float Main(const FloatVector& v) const { return m_horizontal ? v.X : v.Y; }
    float Cross(const FloatVector& v) const { return m_horizontal ? v.Y : v.X; }
    FloatVector FromAxes(float main, float cross) const
    {
        return m_horizontal ? FloatVector(main, cross) : FloatVector(cross, main);
    }
    // GetSize, SetBoxSize and PlaceChildren of a child, inline in the passes over a run.
    FloatVector BoxSize() const;
    void Resize(float width, float height);
    void PlaceAt(float x, float y);
    // A child box the parent sizes and places, counted at its own size or at its preferred one.
    struct Counted {
        const CLayoutBox* box;
        FloatVector size;
    };
    // Size of the content of the counted children, insets included.
    FloatVector ContentSize(const std::vector<Counted>& counted) const;
    void ParseKeys(const core::CSettingsGroup& group);
    // "abs_pos", "x", "y", "orient", "align" and "pack".
    void ParsePlacing(const core::CSettingsGroup& group);
    // "left", "right", "top" and "bottom" of an "insets" child.
    void ParseInsets(const core::CSettingsGroup& insets);
    // The two passes over a run that is not empty: the leaves of a screen (most boxes) stop before the call.
    void SizeRun();
    void PlaceRun(float x, float y);
    // Both passes over a run with one hold of its children; each box of its own below is arranged where placed.
    // top: the box whose ArrangeChildren began the walk.
    void ArrangeRun(float x, float y, const CLayoutBox* top);
    // Over a pass's children (CPass::Children).
    template <class Children>
    void SizeEach(const Children& children, bool arranging);
    // arranging: the top of the walk when each run is sized where it is placed, else null.
    template <class Children>
    void PlaceEach(const Children& children, float x, float y, const CLayoutBox* arranging);
    void Append(CLayoutBox* child);
    class CPass;
    // Takes the child boxes out; during a pass the boxes of their own are kept until it ends.
    template <class Which>
    void DropBoxes(Which which);
    void Unlink(const CLayoutBox* child);

    CBaseWidget* m_widget;
    CLayoutBox* m_parent = nullptr;
    // Boxes of widgets (theirs) and boxes of their own (this box's), in document order.
    std::vector<CLayoutBox*> m_boxes;
    FloatVector m_size;
    FloatVector m_minSize;
    // Ahead of the keys only a run's own box reads: a parent's passes read these of every child.
    unsigned m_flex = 0;
    bool m_horizontal = true;
    bool m_absPos = false;
    int m_pack = PackStart;
    int m_align = AlignStretch;
    Insets<float> m_insets;
    // A pass (sizing, placing, fitting) holds the widgets of the children it visits; the boxes of their own its
    // callbacks take out of the run wait in m_retired until the last pass over this box ends.
    int m_passes = 0;
    std::vector<std::unique_ptr<CLayoutBox>> m_retired;
};

} // namespace kx::gui
