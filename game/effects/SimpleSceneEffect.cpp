/*
 * Scales a widget and shifts it at the same time, so that the chosen point stays still. InitWidget
 * saves the rotation, size and offset, and each update starts from these saved values, so scales
 * do not multiply up from frame to frame. It also rewrites m_point in place, so it must run only
 * once for an effect.
 */
#include "game/effects/SimpleSceneEffect.h"

#include "game/effects/EffectSettings.h"
#include "gui/BaseWidget.h"

namespace game {

CSimpleSceneEffect::CSimpleSceneEffect(float time, const Vec& point, const Vec& beginScale, const Vec& endScale)
    : m_begin(beginScale), m_end(endScale), m_duration(time), m_point(point)
{
}

void CSimpleSceneEffect::InitWidget(kx::gui::CBaseWidget& widget)
{
    m_saved = widget.GetRotation();
    m_size = widget.GetSize();
    m_offset = widget.GetOffset();
    m_start = EffectNow();
    if (m_point.X < -500 && m_point.Y < -500)
        m_point = m_size;
    // The widget scales about its top-left corner; working from its centre keeps P fixed.
    m_point = {m_point.X - m_size.X / 2, m_point.Y - m_size.Y / 2};
    widget.AddFlags(kx::gui::CBaseWidget::FlagDisabled);
    // Applies the begin scale at once, without waiting for the first regular update. With a zero
    // duration this call already sets the end scale and finishes the effect.
    UpdateWidget(widget);
}

CSimpleSceneEffect::Vec CSimpleSceneEffect::OffsetFor(const Vec& s) const
{
    // With offset 100, size 40 and point 200, m_point is 180. At scale 0.5 this gives -40 + 180 +
    // 10 = 150: the left edge was 100 from the point and is now 50 from it.
    return {(m_offset.X - m_point.X) * s.X + m_point.X + (1 - s.X) * m_size.X / 2,
            (m_offset.Y - m_point.Y) * s.Y + m_point.Y + (1 - s.Y) * m_size.Y / 2};
}

void CSimpleSceneEffect::UpdateWidget(kx::gui::CBaseWidget& widget)
{
    const float t = EffectNow();
    if (t >= m_start + m_duration) {
        widget.SetRotation(m_saved * kx::misc::MatrixScale(m_end.X, m_end.Y));
        const Vec o = OffsetFor(m_end);
        widget.SetOffset(o.X, o.Y);
        widget.RemFlags(kx::gui::CBaseWidget::FlagDisabled);
        SetDead(true);
    } else if (m_duration != 0 && t >= m_start) {
        const float f = (t - m_start) / m_duration;
        const Vec s{m_begin.X + (m_end.X - m_begin.X) * f, m_begin.Y + (m_end.Y - m_begin.Y) * f};
        const Vec o = OffsetFor(s);
        widget.SetOffset(o.X, o.Y);
        widget.SetRotation(m_saved * kx::misc::MatrixScale(s.X, s.Y));
    }
}

} // namespace game
