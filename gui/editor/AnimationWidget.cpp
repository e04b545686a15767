/*
 * Stretches a picture between two key points and keeps it in step with them. DoUpdate places the
 * span again from the key points' offsets, then compares its own assigned flag with the left key
 * point's interpolate flag, so a change made on either side reaches the other. While a key point
 * or a texture is absent, the geometry and the state pictures stay as they were.
 */
#include "gui/editor/AnimationWidget.h"

#include "graphics/texture/Texture.h"
#include "gui/editor/KeyPointWidget.h"

namespace kx::gui {

CTimeLineWidget::CAnimationWidget::CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right,
                                                    const graphics::CImage& normal, const graphics::CImage& assigned)
    : CSelectable(graphics::CImage(static_cast<graphics::CTexture*>(nullptr)), "animation"), m_left(left),
      m_right(right), m_normal(normal), m_assignedImage(assigned)
{
    UpdateImage();
    UpdateGeometry();
}

CTimeLineWidget::CAnimationWidget::~CAnimationWidget() = default;

bool CTimeLineWidget::CAnimationWidget::HasPictures() const
{
    return m_left && m_right && m_normal.GetTexture() && m_assignedImage.GetTexture();
}

void CTimeLineWidget::CAnimationWidget::UpdateGeometry()
{
    if (!HasPictures())
        return;
    const graphics::CImage& image = m_assigned ? m_assignedImage : m_normal;
    const float leftX = m_left->GetOffset().X;
    float width = m_right->GetOffset().X - leftX;
    // Key points may meet or cross: lefts at 120 and 100 give -20. The span then shrinks to a
    // sliver instead of a zero or negative width.
    if (width <= 0)
        width = 0.001f;
    // The key points' offsets are their left edges: the span starts on the left key point's frame.
    SetOffset(leftX + m_left->GetSize().X / 2, 0);
    SetSize(width, float(image.GetTexture()->GetHeight()));
}

void CTimeLineWidget::CAnimationWidget::UpdateImage()
{
    if (!HasPictures())
        return;
    SetStateImages(m_assigned ? m_assignedImage : m_normal);
    // Applies the current selection to the new pictures without telling the parent.
    SetSelected(IsSelected(), false);
}

void CTimeLineWidget::CAnimationWidget::SetAssigned(bool assigned)
{
    m_assigned = assigned;
    if (m_left)
        m_left->SetInterpolate(assigned);
    UpdateImage();
}

void CTimeLineWidget::CAnimationWidget::DoUpdate()
{
    CSelectable::DoUpdate();
    UpdateGeometry();
    if (m_left && m_assigned != m_left->IsInterpolate())
        SetAssigned(m_left->IsInterpolate());
}

} // namespace kx::gui
