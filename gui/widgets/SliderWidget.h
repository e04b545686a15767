#pragma once
// A horizontal slider: a thumb that moves along a track for a value between 0 and 1. The thumb is dragged, or
// a press on the track jumps it to the pointer; every change made by the user reaches the parent as
// "value_changed" (once per move of a drag), and one sound plays on take, release and jump.

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

namespace kx::gui {

class CImageWidget;

class CSliderWidget : public CWidget {
public:
    using SoundName = kx::String<char, 88>;

    // The widget factory's form: images without texture.
    CSliderWidget();
    CSliderWidget(const graphics::CImage& slider, const graphics::CImage& thumb, const Id& id, int layer,
                  unsigned broadcastMask);
    ~CSliderWidget() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    virtual void OnValueChanged();

    void SetValue(float value, bool notify);
    float GetValue() const { return m_value; }
    bool IsDragging() const { return m_dragging; }
    CImageWidget* GetThumb() const { return m_thumb.get(); }

private:
    float FreeRun() const;
    void PlaceThumb();
    void SetValueFromX(int x);
    void PlaceParts();

    float m_value = 0;
    boost::intrusive_ptr<CImageWidget> m_thumb;
    boost::intrusive_ptr<CImageWidget> m_track;
    bool m_dragging = false;
    SoundName m_sound;
};

} // namespace kx::gui
