#pragma once
// Check boxes built from the captions of the XML element, laid out in columns, of which at most one is
// checked: a click checks the box under it and unchecks the others, and the parent hears "change_checked".

#include "gui/Widget.h"

#include <string>
#include <vector>

namespace kx::graphics {
class CFont;
}

namespace kx::gui {

class CCheckboxWidget;

class CRadioButtonGroupWidget : public CWidget {
public:
    using BoxPtr = boost::intrusive_ptr<CCheckboxWidget>;

    CRadioButtonGroupWidget() : CRadioButtonGroupWidget(Id(), 0, 0) {}
    CRadioButtonGroupWidget(const Id& id, int layer, unsigned broadcastMask);
    // A script's two-choice group: a box per caption, in one column, without box images, none checked.
    CRadioButtonGroupWidget(const std::u16string& first, const std::u16string& second, graphics::CFont* font,
                            const Id& id, int layer, unsigned broadcastMask);
    ~CRadioButtonGroupWidget() override;

    FloatVector GetPreferredSize() const override;
    // The boxes' own actions stop here.
    void OnChildAction(const char*, CWidget*) override {}
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;

    int GetChecked() const;
    // An index outside 0 .. count - 1 unchecks every box and checks none, without an action.
    void Check(int index);
    void OnChangeChecked();

    const std::vector<BoxPtr>& GetBoxes() const { return m_boxes; }

private:
    void LayOut();
    void UncheckAll();
    void AddBox(const BoxPtr& box);

    std::vector<BoxPtr> m_boxes;
    int m_columns = 1;
};

} // namespace kx::gui
