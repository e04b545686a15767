/*
 * Turns mouse positions on the strip into the time line's current frame and tells the scale drawer
 * which frames are in view. A press, or the thumb's "selected" notice, starts a drag; broadcast
 * moves then set the frame until a broadcast release ends it. The thumb is not moved by the mouse
 * code: DoUpdate places it from the time line's current frame, so a change from elsewhere shows
 * too. Load creates the drawer and the thumb, and the methods that use them before that check for
 * null.
 */
#include "gui/editor/ScaleBarWidget.h"

#include "core/misc/VectorMath.h"
#include "core/settings/SettingsGroup.h"
#include "gui/editor/ScaleDrawerWidget.h"
#include "gui/editor/ThumbWidget.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

using ScaleBar = CTimeLineWidget::CScaleBarWidget;

ScaleBar::CScaleBarWidget(CTimeLineWidget* timeLine, const Id& imageName)
    : CImageWidget(imageName, "scale_bar", 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_timeLine(timeLine)
{
}

ScaleBar::~CScaleBarWidget() = default;

void ScaleBar::SetOffset(float x, float y)
{
    CImageWidget::SetOffset(x, y);
    // Scrolling moves the strip, which changes the frames in view.
    UpdateRange();
}

void ScaleBar::SetSize(float width, float height)
{
    CImageWidget::SetSize(width, height);
    if (m_drawer)
        m_drawer->SetSize(width, height);
}

void ScaleBar::UpdateRange()
{
    const CTimeLineWidget* line = m_timeLine.Get();
    if (!line)
        return;
    const CWidget* panel = line->GetScalePanel();
    const float step = line->GetFrameStep();
    if (!m_drawer || step <= 0)
        return;
    const float offset = line->GetScaleOffset();
    const float panelX = panel ? panel->GetOffset().X : 0.0f;
    const float panelW = panel ? panel->GetSize().X : 0.0f;
    const float ox = GetOffset().X;
    // Width of scale hidden at the left. With the strip at -105, the panel at 0, a scale offset of
    // 20 and a step of 10, a is 85 and b is 20.
    const float a = misc::Clamp(-ox - panelX - offset, 0, GetSize().X - panelX - offset);
    const float b = misc::Clamp(-ox, 0, panelX + offset);
    const float g = a / step;
    // Rounds up to the first whole frame: 8.5 gives 9, while 8.0005 counts as 8, so float noise
    // does not skip a frame.
    const float first = std::fabs(g - std::trunc(g)) < 0.001f ? g : std::trunc(g) + 1;
    // Continuing the example, a panel 300 wide gives 320 / 10 + 9 = 41. The upper bound keeps the
    // conversion to int in range.
    const int last = int(std::clamp((panelW + b) / step + first, 0.0f, 1e9f));
    m_drawer->SetRange(int(std::clamp(first, 0.0f, 1e9f)), last);
}

void ScaleBar::OnChildAction(const char* action, CWidget* sender)
{
    if (sender && action && std::string_view(action) == "selected" && sender->GetId().view() == "thumb")
        m_dragging = true;
}

void ScaleBar::SetFrameFromPoint(const IntVector& pos)
{
    CTimeLineWidget* line = m_timeLine.Get();
    if (!line)
        return;
    const int last = line->GetTotalFrames() - 1;
    // With no frames last is -1; min and max keep the bounds in order, as std::clamp requires.
    const int frame = std::clamp(line->GetFrameByPos(float(pos.X)), std::min(0, last), std::max(0, last));
    line->SetCurrentFrame(frame, true);
}

bool ScaleBar::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    // The drag follows broadcast moves alone, so a move that arrives both ways is not handled
    // twice.
    if (!broadcast)
        return false;
    if (m_dragging)
        SetFrameFromPoint(pos);
    return CImageWidget::OnMouseMove(pos, keyboardState, broadcast);
}

bool ScaleBar::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // The base class's result is dropped: the strip takes the press whatever it returns.
    CImageWidget::OnMouseDown(pos, button, keyboardState, broadcast);
    SetFrameFromPoint(pos);
    m_dragging = true;
    return true;
}

bool ScaleBar::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (!broadcast)
        return false;
    m_dragging = false;
    return CImageWidget::OnMouseUp(pos, button, keyboardState, broadcast);
}

void ScaleBar::Load(const core::CSettingsGroup& group, const core::CSettingsGroup&)
{
    CTimeLineWidget* line = m_timeLine.Get();
    if (!line)
        return;
    const float offset = line->GetScaleOffset();
    m_drawer.reset(new CScaleDrawerWidget(line));
    m_drawer->SetSize(GetSize().X - offset, GetSize().Y);
    m_drawer->SetOffset(offset, 0);
    AddWidget(m_drawer);
    m_thumb.reset(new CThumbWidget(graphics::CImage(std::string_view(group.GetValue("thumb_image")))));
    m_thumb->SetOffset(offset, 0);
    m_thumb->RemFlags(FlagHidden | FlagDisabled);
    AddWidget(m_thumb);
}

void ScaleBar::DoUpdate()
{
    CImageWidget::DoUpdate();
    if (const CTimeLineWidget* line = m_timeLine.Get(); line && m_thumb)
        m_thumb->SetOffset(line->GetPosByFrame(line->GetCurrentFrame()), 0);
}

} // namespace kx::gui
