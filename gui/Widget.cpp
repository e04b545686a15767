#include "gui/Widget.h"

#include "core/SettingsGroup.h"

namespace kx::gui {

CWidget::CWidget(const Id& id, int layer, unsigned broadcastMask)
    : CBaseWidget(id), m_Layer(uint32_t(layer)), m_BroadcastMask(broadcastMask)
{
}

CBaseWidget::FloatVector CWidget::GetAbsPos(bool withWindowOffset) const
{
    FloatVector pos = m_Offset;
    if (m_ParentWidget) {
        const FloatVector parent = m_ParentWidget->GetAbsPos(withWindowOffset);
        pos.X += parent.X;
        pos.Y += parent.Y;
    }
    return pos;
}

void CWidget::SetChildFocused(CWidget* widget)
{
    if (m_ParentWidget)
        m_ParentWidget->SetChildFocused(widget);
}

void CWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (m_ParentWidget)
        m_ParentWidget->OnChildAction(action, sender);
}

void CWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CBaseWidget::Load(group, templates);
    unsigned layer = 0;
    if (group.ReadValue("layer", layer))
        m_Layer = layer;
}

void CWidget::SetLayer(int layer)
{
    m_Layer = uint32_t(layer);
    if (m_ParentWidget)
        m_ParentWidget->OnChildLayerChanged(this);
}

void CWidget::LayInFront(const CWidget& other)
{
    if (m_ParentWidget)
        m_ParentWidget->LayChildWidgetInFront(*this, other);
}

unsigned CWidget::GetChildrenBroadcastMask() const
{
    unsigned mask = m_BroadcastMask;
    for (const auto& child : m_Widgets)
        mask |= child->GetChildrenBroadcastMask();
    return mask;
}

void CWidget::OnParentResized(float oldWidth, float oldHeight)
{
    if (!m_ParentWidget)
        return;
    const FloatVector parentSize = m_ParentWidget->GetSize();
    float x = m_Offset.X, y = m_Offset.Y, w = m_Size.X, h = m_Size.Y;

    // One axis: keep both margins, keep the far margin, or scale with the parent. An old extent of 0 cannot
    // be scaled from; the widget then stays as it is on that axis.
    const auto fit = [](bool nearAnchor, bool farAnchor, float oldExtent, float newExtent, float& pos, float& size) {
        if (nearAnchor && farAnchor) {
            size = newExtent - (oldExtent - (pos + size)) - pos;
        } else if (farAnchor) {
            pos = newExtent - (oldExtent - (pos + size)) - size;
        } else if (!nearAnchor && oldExtent != 0) {
            const float k = newExtent / oldExtent;
            pos *= k;
            size *= k;
        }
    };
    fit(m_Anchors & AnchorLeft, m_Anchors & AnchorRight, oldWidth, parentSize.X, x, w);
    fit(m_Anchors & AnchorTop, m_Anchors & AnchorBottom, oldHeight, parentSize.Y, y, h);

    if (x != m_Offset.X || y != m_Offset.Y)
        SetOffset(x, y);
    if (w != m_Size.X || h != m_Size.Y)
        SetSize(w, h);
}

} // namespace kx::gui
