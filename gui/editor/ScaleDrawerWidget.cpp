#include "gui/editor/ScaleDrawerWidget.h"

#include "graphics/Renderer.h"
#include "graphics/text/Font.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

using Drawer = CTimeLineWidget::CScaleDrawerWidget;

namespace {

void AppendTwoDigits(std::u16string& out, long value)
{
    if (value < 10)
        out += u'0';
    for (char c : std::to_string(value))
        out += char16_t(c);
}

} // namespace

Drawer::CScaleDrawerWidget(CTimeLineWidget* timeLine) : CWidget("drawer", 0, 0), m_timeLine(timeLine) {}

void Drawer::SetRange(int first, int last)
{
    m_first = first;
    m_last = last;
}

std::u16string Drawer::FormatLabel(float seconds)
{
    std::u16string text;
    AppendTwoDigits(text, long(seconds / 60));
    text += u':';
    AppendTwoDigits(text, long(seconds) % 3600 % 60);
    return text;
}

int Drawer::LabelSpacing(int labelWidth, int framesPerSecond, float frameStep)
{
    // A second or a frame narrower than a pixel would make these divisors 0.
    const int secondWidth = std::max(1, int(float(framesPerSecond) * frameStep));
    return (labelWidth / secondWidth + 1) * std::max(1, framesPerSecond);
}

void Drawer::DoDraw(graphics::CRenderer* renderer) const
{
    const CTimeLineWidget* line = m_timeLine.Get();
    if (!line)
        return;
    const int fps = line->GetFramesPerSecond();
    const float step = line->GetFrameStep();
    // Below a pixel per second the scale would be a solid smear of ticks: nothing is drawn.
    if (fps <= 0 || step <= 0 || float(fps) * step < 1)
        return;
    const graphics::CFont* font = line->GetFont();
    const int labelWidth = font ? int(font->GetStringWidth(u"00:00")) : 0;
    const int spacing = LabelSpacing(labelWidth, fps, step);
    const float height = GetSize().Y;
    const graphics::Color white;
    const int end = std::min(m_last, line->GetTotalFrames());
    // Labels are centred on their tick: those of frames a label's width left of the view still show partly.
    int from = std::max(0, m_first - labelWidth / std::max(1, int(step)));
    // Frames closer than a pixel would smear into one another: then only the labelled ones, so a tiny step with
    // many frames costs no more than a pixel's worth of ticks.
    const int stride = step < 1 ? spacing : 1;
    from = (from + stride - 1) / stride * stride;
    for (int f = from; f < end; f += stride) {
        const float x = float(f) * step;
        const bool inView = f >= m_first;
        if (f % spacing == 0) {
            if (inView)
                renderer->RenderLine({x, 0}, {x, height / 2}, white);
            if (font) {
                const std::u16string label = FormatLabel(float(f) / float(fps));
                renderer->RenderString(font, label, x - float(font->GetStringWidth(label)) / 2, height / 2, -1, -1,
                                       1.0f, white, graphics::Color(0, 0, 0, 0));
            }
        } else if (inView) {
            renderer->RenderLine({x, 0}, {x, height / 3}, white);
        }
    }
}

} // namespace kx::gui
