/*
 * Hosts one clip as a widget: Load reads it by name and takes over its view size, DoUpdate
 * advances it and DoDraw paints it. SetParentWidget restarts it on each call, also one with a null
 * parent.
 */
#include "gui/widgets/ClipWidget.h"

#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"

namespace kx::gui {

CClipWidget::CClipWidget(const Id& id, int layer, unsigned broadcastMask) : CWidget(id, layer, broadcastMask) {}

CClipWidget::~CClipWidget() = default;

void CClipWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    // Reads m_size back, so the clip follows the size the base class settled on.
    m_clip.SetSize({m_size.X, m_size.Y});
}

CBaseWidget::FloatVector CClipWidget::GetPreferredSize() const
{
    const misc::Vector<float> view = m_clip.GetViewSize();
    return {view.X, view.Y};
}

void CClipWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const std::string& name = group.GetValue("clip");
    if (!name.empty())
        m_clip.Load(std::string_view(name), true);
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    CWidget::Load(group, templates);
}

void CClipWidget::DoDraw(graphics::CRenderer* renderer) const
{
    const misc::Vector<float> size = m_clip.GetSize();
    // Moves the origin to the middle: (100, 50) for a 200 x 100 clip.
    renderer->ApplyMatrix(misc::MatrixTranslation(size.X / 2, size.Y / 2));
    m_clip.Draw(renderer);
}

void CClipWidget::DoUpdate() { m_clip.Update(); }

void CClipWidget::SetParentWidget(CBaseWidget* parent)
{
    m_clip.Stop();
    m_clip.Play();
    CWidget::SetParentWidget(parent);
}

} // namespace kx::gui
