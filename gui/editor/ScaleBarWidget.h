#pragma once
// The top strip of the time line: the scale drawer and the current-frame thumb. A press or drag on the strip,
// or a drag of the thumb, sets the time line's current frame.

#include "core/lifetime/LivePtr.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/widgets/ImageWidget.h"

namespace kx::gui {

class CThumbWidget;

class CTimeLineWidget::CScaleBarWidget : public CImageWidget {
public:
    CScaleBarWidget(CTimeLineWidget* timeLine, const Id& imageName);
    ~CScaleBarWidget() override;

    void SetOffset(float x, float y) override;
    void SetSize(float width, float height) override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoUpdate() override;

    CThumbWidget* GetThumb() const { return m_thumb.get(); }
    bool IsDragging() const { return m_dragging; }

private:
    void UpdateRange();
    void SetFrameFromPoint(const IntVector& pos);

    // A script may keep the strip after its time line has gone: it then moves no frame.
    misc::CLivePtr<CTimeLineWidget> m_timeLine;
    // Held, not looked up by its id: a script may add a widget of any class under the same id.
    boost::intrusive_ptr<CScaleDrawerWidget> m_drawer;
    boost::intrusive_ptr<CThumbWidget> m_thumb;
    bool m_dragging = false;
};

} // namespace kx::gui
