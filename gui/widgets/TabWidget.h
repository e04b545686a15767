#pragma once
// A row (or a column) of tab buttons over a background, and one panel per tab loaded from the "tab" entries of
// the widget's own element; exactly the selected panel is shown. A press on a tab selects its panel and the
// parent hears "panel_selected".

#include "gui/Widget.h"

#include <utility>
#include <vector>

namespace kx::gui {

class CButtonWidget;
class CImageWidget;

class CTabWidget : public CWidget {
public:
    using TabPtr = boost::intrusive_ptr<CButtonWidget>;
    using Tab = std::pair<TabPtr, WidgetPtr>;

    CTabWidget() : CTabWidget(Id(), 0, 0) {}
    CTabWidget(const Id& id, int layer, unsigned broadcastMask);
    ~CTabWidget() override;

    FloatVector GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    virtual void OnPanelSelected();

    unsigned EnumPanels() const { return unsigned(m_tabs.size()); }
    void SelectPanel(int index);
    int GetSelectedPanel() const { return m_selected; }
    CWidget* GetPanelContent(int index) const;
    CWidget* GetPanelContent(const Id& id) const;
    CButtonWidget* GetTab(int index) const;
    CImageWidget* GetBack() const { return m_back.get(); }

private:
    void SizePanels();
    int TabLayer(int index) const { return int(m_tabs.size()) - index + 2; }

    boost::intrusive_ptr<CImageWidget> m_back;
    std::vector<Tab> m_tabs;
    int m_selected = -1;
    float m_tabOffsetLeft = 0;
    float m_tabOffsetRight = 0;
    float m_tabOffsetBottom = 0;
    bool m_alignmentLeft = false;
};

} // namespace kx::gui
