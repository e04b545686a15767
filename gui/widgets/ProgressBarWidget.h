#pragma once
// A value between 0 and 1 shown as a frame image with a progress image over it, revealed from the left: the
// progress image keeps the bar's full size and is cut off by its own rectangle, bar width times the value.

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

namespace kx::gui {

class CImageWidget;

class CProgressBarWidget : public CWidget {
public:
    CProgressBarWidget();
    CProgressBarWidget(const Id& id, int layer, unsigned broadcastMask);
    ~CProgressBarWidget() override;

    void SetSize(float width, float height) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;

    // Clamped to 0 .. 1.
    void SetValue(float value);
    float GetValue() const { return m_value; }
    void SetImages(const graphics::CImage& frame, const graphics::CImage& progress);
    CImageWidget* GetProgress() const { return m_progress.get(); }

private:
    void LayOut();

    boost::intrusive_ptr<CImageWidget> m_frame;
    boost::intrusive_ptr<CImageWidget> m_progress;
    float m_value = 0;
};

} // namespace kx::gui
