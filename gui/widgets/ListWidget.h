#pragma once
// A vertical list of one-line texts over a background, with an optional vertical scroll bar on its right. The
// lines are labels that the list owns, places, colours and draws itself (they are not children). A click on a
// line selects it, plays the select sound and tells the parent "line_selected".

#include "core/misc/Color.h"
#include "graphics/texture/Image.h"
#include "gui/Widget.h"
#include "gui/widgets/LabelWidget.h"

#include <map>
#include <string>
#include <vector>

namespace kx::gui {

class CImageWidget;
class CScrollWidget;

class CListWidget : public CWidget {
public:
    enum ListColors : int {
        ListColorTextNormal = 0,
        ListColorTextSelected = 1,
        ListColorTextOver = 2,
        ListColorSelection = 3,
    };
    using SoundName = kx::String<char, 88>;
    using ScrollPtr = boost::intrusive_ptr<CScrollWidget>;
    static constexpr unsigned NotFound = 0xFFFFFFFFu;

    // The widget factory's form: no image, no scroll bar, no font.
    CListWidget();
    CListWidget(const graphics::CImage& background, const ScrollPtr& scroll, graphics::CFont* font, const Id& id,
                int layer, unsigned broadcastMask);
    ~CListWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;
    virtual void OnLineSelected();

    void AddLine(const std::u16string& text);
    void ClearLines();
    unsigned EnumLines() const { return unsigned(m_lines.size()); }
    std::u16string GetLine(unsigned index) const;
    void SetLine(unsigned index, const std::u16string& text);
    unsigned FindLine(const std::u16string& text) const;
    void RemoveLine(unsigned index);
    void SelectLine(int index, bool notify);
    int GetSelectedLine() const { return m_selected; }
    int GetOverLine() const { return m_over; }
    float GetScrollWidth() const;
    void SetLineJustifications(JustificationH horizontal, JustificationV vertical);
    void SetListColors(ListColors key, const graphics::Color& color) { m_colors[key] = color; }
    // A colour never set reads as opaque white (and is stored so).
    graphics::Color GetListColor(ListColors key) const;
    void SetListHeight(int lines) { m_listHeight = lines <= 0 ? 5 : lines; }
    int GetListHeight() const { return m_listHeight; }
    float CalcHeightToFitLines(unsigned lines) const;

    graphics::CFont* GetFont() const { return m_font; }
    CScrollWidget* GetScroll() const { return m_scroll.get(); }
    CImageWidget* GetBackground() const { return m_background.get(); }
    CLabelWidget* GetLineLabel(unsigned index) const { return index < m_lines.size() ? m_lines[index].get() : nullptr; }
    float GetScrollOffset() const { return m_scrollOffset; }
    float LineHeight() const;

private:
    void UpdateScrollBar();
    void LayoutLines();
    void UpdateLineColors();
    void ResetOverLine();

    ScrollPtr m_scroll;
    boost::intrusive_ptr<CImageWidget> m_background;
    graphics::CFont* m_font;
    std::vector<boost::intrusive_ptr<CLabelWidget>> m_lines;
    mutable std::map<ListColors, graphics::Color> m_colors;
    int m_listHeight = 5;
    JustificationH m_justificationH = JustifyCenterH;
    JustificationV m_justificationV = JustifyCenterV;
    int m_selected = -1;
    int m_over = -1;
    float m_scrollOffset = 0;
    SoundName m_selectSound;
    Insets<float> m_labelInsets;
};

} // namespace kx::gui
