#pragma once
// A one-line caption with a drop-down button: a press on either opens a list below them, a press on a line
// closes it and shows the line in the caption, a press anywhere else closes it. Tells the parent "list_showed"
// and "line_selected".

#include "gui/Widget.h"

#include <string>

namespace kx::gui {

class CButtonWidget;
class CImageWidget;
class CLabelWidget;
class CListWidget;

class CComboBoxWidget : public CWidget {
public:
    using SoundName = kx::String<char, 88>;

    CComboBoxWidget() : CComboBoxWidget(Id(), 0, 0) {}
    CComboBoxWidget(const Id& id, int layer, unsigned broadcastMask);
    ~CComboBoxWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    virtual void OnLineSelected();

    void AddLine(const std::u16string& text);
    void ClearLines();
    unsigned EnumLines() const;
    std::u16string GetLine(unsigned index) const;
    unsigned FindLine(const std::u16string& text) const;
    void SetLine(unsigned index, const std::u16string& text);
    void RemoveLine(unsigned index);
    int GetSelectedLine() const;
    void SelectLine(int index, bool notify);
    void ShowList(bool show);
    bool IsListOpen() const;

    CListWidget* GetList() const { return m_list.get(); }
    std::u16string GetCaptionText() const;

private:
    float ButtonHeight() const;
    void ShowSelectedInCaption();

    boost::intrusive_ptr<CLabelWidget> m_caption;
    boost::intrusive_ptr<CButtonWidget> m_button;
    boost::intrusive_ptr<CImageWidget> m_back;
    boost::intrusive_ptr<CListWidget> m_list;
    SoundName m_openSound;
    SoundName m_selectSound;
};

} // namespace kx::gui
