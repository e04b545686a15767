#pragma once
// One box of a widget's layout: a "vbox", "hbox" or "spacer" of the widget's settings, or the root box of a
// widget. Boxes size their children along the main axis by fixed size and flex share, stretch or align them
// across it, and place the run of children with packing and insets; a tree spans a widget and the child widgets
// declared in its settings.

#include "gui/BaseWidget.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace kx::gui {

class CBaseWidget::CLayoutBox {
public:
    using Ptr = boost::shared_ptr<CLayoutBox>;
    enum Pack { PackStart = 0, PackCenter = 1, PackEnd = 2 };
    enum Align { AlignStretch = 0, AlignStart = 1, AlignCenter = 2, AlignEnd = 3 };

    // widget: the widget this box sizes and places; null for boxes of their own.
    explicit CLayoutBox(CBaseWidget* widget);
    // A shared box whose block comes from the boxes' free list (a screen makes and drops one per widget).
    static Ptr Make(CBaseWidget* widget);

    // Reads the layout keys and builds the child boxes; widgets declared inside become children of owner.
    void Parse(const core::CSettingsGroup& group, const core::CSettingsGroup& templates, CBaseWidget* owner);

    // The minimum only grows; the box grows with it.
    void SetMinSize(float width, float height);
    // Clamped to the minimum; sizes the widget (which lays itself out) or the child boxes.
    void SetBoxSize(float width, float height);
    void LayoutChildren();
    // root: the box of the widget whose coordinates (x, y) are in; such a widget is not moved.
    void PlaceChildren(float x, float y, bool root);
    // Bottom-up: every box takes the size its content needs.
    void FitToContent();
    // What FitToContent would give, without changing any box.
    FloatVector CalcPreferredSize() const;
    // Takes box out of the whole tree below this box.
    void RemoveBox(const Ptr& box);
    // The widget's children left it: the boxes below go. The box itself may still be in a parent's tree.
    void ClearBoxes();
    // The widget is gone: a parent's tree or a script may still hold the box, which then sizes nothing.
    void DetachWidget();
    // A widget lets go of its box (box is null after): one in the middle of a pass lives until the pass ends.
    static void Release(Ptr& box);

    FloatVector GetSize() const;
    const FloatVector& GetMinSize() const { return m_minSize; }
    Insets<float> GetInsets() const;
    void SetInsets(const Insets<float>& insets);
    unsigned GetFlex() const { return m_flex; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
    bool IsHorizontal() const { return m_horizontal; }
    bool IsAbsPos() const { return m_absPos; }
    int GetPack() const { return m_pack; }
    int GetAlign() const { return m_align; }
    CBaseWidget* GetWidget() const { return m_widget; }
    const std::vector<Ptr>& GetBoxes() const { return m_boxes; }

private:
    float Main(const FloatVector& v) const { return m_horizontal ? v.X : v.Y; }
    float Cross(const FloatVector& v) const { return m_horizontal ? v.Y : v.X; }
    FloatVector FromAxes(float main, float cross) const;
    // A child box the parent sizes and places, counted at its own size or at its preferred one.
    struct Counted {
        const CLayoutBox* box;
        FloatVector size;
    };
    // Size of the content of the counted children, insets included.
    FloatVector ContentSize(const std::vector<Counted>& counted) const;
    void ParseKeys(const core::CSettingsGroup& group);
    class CPass;
    // Takes the child boxes out; during a pass they are kept until it ends.
    template <class Which>
    void DropBoxes(Which which);
    void RemoveFromTree(const CLayoutBox* gone);

    CBaseWidget* m_widget;
    std::vector<Ptr> m_boxes;
    FloatVector m_size;
    FloatVector m_minSize;
    bool m_horizontal = true;
    bool m_absPos = false;
    int m_pack = PackStart;
    int m_align = AlignStretch;
    unsigned m_flex = 0;
    Insets<float> m_insets;
    // A pass (sizing, placing, fitting) visits the children by plain pointer: what its callbacks take out of the
    // list waits in m_retired until the last pass over this box ends.
    int m_passes = 0;
    std::vector<Ptr> m_retired;
};

} // namespace kx::gui
