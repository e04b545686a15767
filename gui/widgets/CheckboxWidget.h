#pragma once
// A box image with a check mark and a label beside it. A click toggles the state; the mark can fade in and
// out over a check time; a third, unspecified state shows gray variants of box and mark. Tells the parent
// "check_changed", "overed" and "lost_over".

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

#include <string>

namespace kx::core {
class CTimer;
}
namespace kx::graphics {
class CFont;
}

namespace kx::gui {

class CImageWidget;
class CLabelWidget;

class CCheckboxWidget : public CWidget {
public:
    enum States : int { StateUnchecked = 0, StateChecked = 1, StateUnspecified = 2 };
    using SoundName = kx::String<char, 88>;

    // The widget factory's form: images without texture, no font, no text.
    CCheckboxWidget();
    CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check, graphics::CFont* font,
                    const std::u16string& text, const Id& id, int layer, unsigned broadcastMask);
    ~CCheckboxWidget() override;

    FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoUpdate() override;
    virtual void OnCheckChanged();

    void Check(bool checked, bool notify);
    bool IsChecked() const { return m_state == StateChecked; }
    int GetState() const { return m_state; }
    void SetUnspecifiedState();

    // For the radio group.
    void SetText(const std::u16string& text);
    // Does not pause or run the fade timer.
    void SetCheckTime(float ms) { m_checkTime = int(ms); }
    // Lets the fade timer run (a load with a check time does so; without one the timer stays paused).
    void RunFadeTimer();
    int GetCheckTime() const { return m_checkTime; }

    CImageWidget* GetBox() const { return m_box.get(); }
    CImageWidget* GetCheckMark() const { return m_check.get(); }
    CImageWidget* GetGrayBox() const { return m_grayBox.get(); }
    CImageWidget* GetGrayCheckMark() const { return m_grayCheck.get(); }
    CLabelWidget* GetLabel() const { return m_label.get(); }

private:
    void Arrange();

    int m_over = 0;
    int m_state = StateUnchecked;
    boost::intrusive_ptr<CImageWidget> m_box;
    boost::intrusive_ptr<CImageWidget> m_check;
    boost::intrusive_ptr<CImageWidget> m_grayBox;
    boost::intrusive_ptr<CImageWidget> m_grayCheck;
    boost::intrusive_ptr<CLabelWidget> m_label;
    int m_textLocation = 1; // 0: text left of the box, 1: right of it
    float m_indent = 0;
    SoundName m_checkSound;
    SoundName m_checkedSound;
    SoundName m_uncheckedSound;
    core::CTimer* m_timer;
    int m_checkTime = 0;
};

} // namespace kx::gui
