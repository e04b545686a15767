/*
 * Draws a frame image that follows the size of its widget. The constructors and Load take a
 * starting size from the image's rectangle, and SetSize then writes the widget's size back into
 * that rectangle, so a resize has to pass through SetSize. Load reads the insets from the template
 * but the frame image from the widget's own group.
 */
#include "gui/widgets/ImageBoxWidget.h"

#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/WidgetFactory.h"

namespace kx::gui {

CImageBoxWidget::CImageBoxWidget()
    : CImageBoxWidget(graphics::CImage(static_cast<graphics::CTexture*>(nullptr)), Id(), 0, 0)
{
}

CImageBoxWidget::CImageBoxWidget(const Id& textureName, const Id& id, int layer, unsigned broadcastMask)
    : CImageBoxWidget(graphics::CImage(textureName.view()), id, layer, broadcastMask)
{
}

CImageBoxWidget::CImageBoxWidget(const graphics::CImage& image, const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask), m_frame(image)
{
    m_frame.SetFlags(graphics::CImage::FlagBoxImage);
    const misc::Rect<float>& rect = m_frame.GetRect();
    CImageBoxWidget::SetSize(rect.Width, rect.Height);
}

void CImageBoxWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    m_frame.SetRect({0, 0, width, height});
}

bool CImageBoxWidget::OnMouseDown(const IntVector&, MouseButtons, int, bool)
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("on_mouse_down", this);
    return true;
}

void CImageBoxWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "imagebox_template");
    SetInsets(ReadInsets(look.GetChild("insets")));
    m_frame.SetTexture(std::string_view(group.GetValue("frame_image")));
    m_frame.SetFlags(graphics::CImage::FlagBoxImage);
    const misc::Rect<float>& rect = m_frame.GetRect();
    // A side that is still 0 takes the frame's: a size of (0, 40) with a 200 by 100 frame
    // rectangle becomes (200, 40).
    SetSize(m_size.X != 0 ? m_size.X : rect.Width, m_size.Y != 0 ? m_size.Y : rect.Height);
    CWidget::Load(group, templates);
}

void CImageBoxWidget::DoDraw(graphics::CRenderer* renderer) const
{
    CWidget::DoDraw(renderer);
    m_frame.Draw(*renderer);
    // Holds for the effects drawn after this; Draw puts the renderer state back afterwards.
    const Insets<float>& in = m_insets;
    misc::Poly<4> inner;
    // Corners run clockwise from the top left: a 200 by 100 widget with insets of 10 clips to (10,
    // 10)..(190, 90).
    inner[0] = {in.Left, in.Top};
    inner[1] = {m_size.X - in.Right, in.Top};
    inner[2] = {m_size.X - in.Right, m_size.Y - in.Bottom};
    inner[3] = {in.Left, m_size.Y - in.Bottom};
    renderer->SetClipPoly(inner);
}

} // namespace kx::gui
