/*
 * Draws a fraction by resizing one image widget over another. Changes of value, images or size all
 * end in LayOut, which works out the progress part again from the current size and value. Load
 * sets the images before the base loads, because a missing size is taken from the progress texture
 * afterwards.
 */
#include "gui/widgets/ProgressBarWidget.h"

#include "core/settings/SettingsGroup.h"
#include "gui/widgets/ImageWidget.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

CProgressBarWidget::CProgressBarWidget() : CProgressBarWidget(Id(), 0, 0) {}

CProgressBarWidget::CProgressBarWidget(const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask), m_frame(new CImageWidget()), m_progress(new CImageWidget())
{
    AddWidget(m_frame);
    AddWidget(m_progress);
    m_progress->AddFlags(FlagClipDraw);
}

CProgressBarWidget::~CProgressBarWidget() = default;

void CProgressBarWidget::SetValue(float value)
{
    // NaN and both infinities become 0. std::clamp alone would let a NaN through into the layout.
    m_value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    LayOut();
}

void CProgressBarWidget::SetImages(const graphics::CImage& frame, const graphics::CImage& progress)
{
    m_frame->SetImage(frame);
    m_progress->SetImage(progress);
    m_frame->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_progress->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    LayOut();
}

void CProgressBarWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    m_frame->SetSize(width, height);
    LayOut();
}

// With a bar 200 wide and a value of 0.25, the progress widget is 50 wide while its image
// rectangle stays 200.
void CProgressBarWidget::LayOut()
{
    // Set after the size: the image widget fits its image to its own (cut) rectangle.
    m_progress->SetSize(m_size.X * m_value, m_size.Y);
    m_progress->GetImage().SetRect({0, 0, m_size.X, m_size.Y});
}

void CProgressBarWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    SetImages(graphics::CImage(std::string_view(group.GetValue("frame"))),
              graphics::CImage(std::string_view(group.GetValue("progress"))));
    CWidget::Load(group, templates);
    const misc::Vector<int> texture = m_progress->GetImage().GetTextureSize();
    // Each side is decided alone: a loaded size of 300 by 0 keeps the 300 and takes the texture's
    // height.
    const float width = std::fabs(m_size.X) < 0.001f ? float(texture.X) : m_size.X;
    const float height = std::fabs(m_size.Y) < 0.001f ? float(texture.Y) : m_size.Y;
    SetSize(width, height);
}

} // namespace kx::gui
