#pragma once
// The push button: one image holding four state pictures side by side (normal, over, pressed, disabled) cut
// into four image widgets that cross-fade on a timer, an optional label with a colour per state, three
// sounds, an optional hit test on the image's alpha, and "overed", "lost_over" and "pressed" for the parent.

#include "core/misc/Color.h"
#include "graphics/texture/Image.h"
#include "gui/widgets/LabelWidget.h"

namespace kx::core {
class CTimer;
}

namespace kx::gui {

class CImageWidget;

class CButtonWidget : public CWidget {
public:
    enum States : int { StateNormal = 0, StateOver = 1, StatePressed = 2, StateDisabled = 3 };
    using SoundName = kx::String<char, 88>;
    using LabelPtr = boost::intrusive_ptr<CLabelWidget>;

    // The widget factory's form: no image, no label.
    CButtonWidget();
    CButtonWidget(const graphics::CImage& image, const LabelPtr& label, const Id& id, int layer,
                  unsigned broadcastMask);
    ~CButtonWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    bool IsContains(const IntVector& local) const override;
    void DoUpdate() override;
    virtual void OnButtonPressed();

    // False (nothing changes) when the image has no texture.
    bool SetStateImages(const graphics::CImage& image);
    void BeginStateFade(int from, int to);
    void ShowNormal();
    // An over button goes back to normal and tells its parent "lost_over", as when the pointer leaves it; a pressed
    // one keeps its state for its release.
    void LosePointer() override;
    bool IsGreyed() const override { return m_state == StateDisabled || CWidget::IsGreyed(); }
    void DisableButton(bool disable);
    void SetText(const std::u16string& text);
    std::u16string GetText() const;
    // Indices outside 0 .. 3 are ignored.
    void SetLabelColor(int state, const graphics::Color& color);
    States GetButtonState() const { return States(m_state); }
    int GetButtonStateInt() const { return m_state; }
    CImageWidget* GetStateImage(int state) const { return m_images[state].get(); }
    CLabelWidget* GetLabel() const { return m_label.get(); }
    void SetSounds(const SoundName& pressed, const SoundName& over, const SoundName& disabledPress);
    void SetAlphaHitTest(bool useAlpha) { m_useAlpha = useAlpha; }

private:
    void SetState(int state) { m_state = state; }

    int m_state = StateNormal;
    boost::intrusive_ptr<CImageWidget> m_images[4];
    LabelPtr m_label;
    graphics::Color m_labelColors[4];
    float m_fadeTime = 0;
    core::CTimer* m_timer = nullptr;
    int m_fadeFrom = 0;
    int m_fadeTo = 1;
    SoundName m_pressedSound;
    SoundName m_overSound;
    SoundName m_disabledPressSound;
    int m_tileStepX = 0;
    int m_tileStepY = 0;
    bool m_useAlpha = false;
};

} // namespace kx::gui
