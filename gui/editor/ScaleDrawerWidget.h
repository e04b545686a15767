#pragma once
// Draws the frame ticks and the "MM:SS" second labels of the frames in view; labels are spaced in whole seconds
// so that one fits between two labelled ticks.

#include "core/lifetime/LivePtr.h"
#include "gui/editor/TimeLineWidget.h"

#include <string>

namespace kx::gui {

class CTimeLineWidget::CScaleDrawerWidget : public CWidget {
public:
    explicit CScaleDrawerWidget(CTimeLineWidget* timeLine);

    void SetRange(int first, int last);
    int GetFirstFrame() const { return m_first; }
    int GetLastFrame() const { return m_last; }
    void DoDraw(graphics::CRenderer* renderer) const override;

    // Minutes and seconds, each at least two digits.
    static std::u16string FormatLabel(float seconds);
    // Frames between two labels: whole seconds wide enough for a label labelWidth pixels wide.
    static int LabelSpacing(int labelWidth, int framesPerSecond, float frameStep);

private:
    // A script may keep the drawer after its time line has gone: it then draws nothing.
    misc::CLivePtr<CTimeLineWidget> m_timeLine;
    int m_first = -1;
    int m_last = -1;
};

} // namespace kx::gui
