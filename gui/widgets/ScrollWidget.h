#pragma once
// The scroll bar: a track (the "back"), a draggable thumb and two step buttons holding a value between 0 and
// the max value less the page size. Every change of the value is reported to the parent as "value_changed".

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

namespace kx::gui {

class CButtonWidget;
class CImageWidget;

class CScrollWidget : public CWidget {
public:
    using SoundName = kx::String<char, 88>;

    // The widget factory's form: four images without texture, vertical.
    CScrollWidget();
    CScrollWidget(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& top,
                  const graphics::CImage& bottom, bool vertical, const Id& id, int layer, unsigned broadcastMask);
    ~CScrollWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    virtual void OnValueChanged();

    void SetValue(float value);
    float GetValue() const { return m_value; }
    void SetMaxValue(float max);
    float GetMaxValue() const { return m_maxValue; }
    void SetPageSize(float page);
    float GetPageSize() const { return m_pageSize; }
    void SetButtonValue(float value) { m_buttonValue = value; }
    float GetButtonValue() const { return m_buttonValue; }
    void SetMouseWheelK(float k) { m_wheelK = k; }
    bool IsVertical() const { return m_vertical; }

    CButtonWidget* GetThumb() const { return m_thumb.get(); }
    CButtonWidget* GetBottomButton() const { return m_bottom.get(); }
    CImageWidget* GetBack() const { return m_back.get(); }

private:
    void BuildParts(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& top,
                    const graphics::CImage& bottom);
    void LayOut(float track);
    void UpdateThumbSize();
    void UpdateThumbPosition();
    // Along the axis, or across it.
    float Along(const FloatVector& v) const { return m_vertical ? v.Y : v.X; }
    float Along(const IntVector& v) const { return float(m_vertical ? v.Y : v.X); }

    boost::intrusive_ptr<CButtonWidget> m_thumb;
    boost::intrusive_ptr<CButtonWidget> m_top;
    boost::intrusive_ptr<CButtonWidget> m_bottom;
    boost::intrusive_ptr<CImageWidget> m_back;
    float m_dragOffset = 0;
    float m_value = 0;
    float m_maxValue = 1;
    float m_pageSize = 1;
    float m_buttonValue = 1;
    float m_wheelK = 1;
    bool m_vertical;
    SoundName m_dragSound;
    SoundName m_buttonSound;
    SoundName m_setValueSound;
};

} // namespace kx::gui
