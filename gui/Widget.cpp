/*
 * Places a widget relative to its parent and passes requests upwards. Absolute positions, focus
 * changes and child actions recurse through the parent link, and without a parent they stop here.
 * Layer and order changes are handed to the parent, which keeps the child list. When the parent is
 * resized, the anchors decide the new offset and size.
 */
#include "gui/Widget.h"

#include "core/settings/SettingsGroup.h"
#include "gui/SettingKeys.h"

namespace kx::gui {

// The layer is stored unsigned, so LayerAlwaysOnTop (-1) becomes the largest value, and GetLayer
// casts it back to -1.
CWidget::CWidget(const Id& id, int layer, unsigned broadcastMask)
    : CBaseWidget(id), m_layer(uint32_t(layer)), m_broadcastMask(broadcastMask)
{
}

CBaseWidget::FloatVector CWidget::GetAbsPos(bool withWindowOffset) const
{
    FloatVector pos = m_offset;
    if (m_parentWidget) {
        const FloatVector parent = m_parentWidget->GetAbsPos(withWindowOffset);
        pos.X += parent.X;
        pos.Y += parent.Y;
    }
    return pos;
}

void CWidget::SetChildFocused(CWidget* widget)
{
    if (m_parentWidget)
        m_parentWidget->SetChildFocused(widget);
}

void CWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (m_parentWidget)
        m_parentWidget->OnChildAction(action, sender);
}

void CWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CBaseWidget::Load(group, templates);
    unsigned layer = 0;
    // Written directly, so unlike SetLayer this does not notify a parent; without the setting the
    // current layer stays.
    if (group.ReadValue(keys::Layer, layer))
        m_layer = layer;
}

void CWidget::SetLayer(int layer)
{
    m_layer = uint32_t(layer);
    if (m_parentWidget)
        m_parentWidget->OnChildLayerChanged(this);
}

void CWidget::LayInFront(const CWidget& other)
{
    if (m_parentWidget)
        m_parentWidget->LayChildWidgetInFront(*this, other);
}

unsigned CWidget::GetChildrenBroadcastMask() const
{
    unsigned mask = m_broadcastMask;
    for (const auto& child : m_widgets)
        mask |= child->GetChildrenBroadcastMask();
    return mask;
}

void CWidget::OnParentResized(float oldWidth, float oldHeight)
{
    if (!m_parentWidget)
        return;
    const FloatVector parentSize = m_parentWidget->GetSize();
    float x = m_offset.X, y = m_offset.Y, w = m_size.X, h = m_size.Y;

    // One axis: keep both margins, keep the far margin, or scale with the parent. An old extent of 0 cannot
    // be scaled from; the widget then stays as it is on that axis.
    const auto fit = [](bool nearAnchor, bool farAnchor, float oldExtent, float newExtent, float& pos, float& size) {
        // Parent 100 to 150, pos 10, size 30: both anchors give size 80, the far one alone pos 60,
        // none pos 15 and size 45. The near anchor alone changes nothing.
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
    fit(m_anchors & AnchorLeft, m_anchors & AnchorRight, oldWidth, parentSize.X, x, w);
    fit(m_anchors & AnchorTop, m_anchors & AnchorBottom, oldHeight, parentSize.Y, y, h);

    // Both axes are worked out before either setter runs, and a setter is called only for a real
    // change.
    if (x != m_offset.X || y != m_offset.Y)
        SetOffset(x, y);
    if (w != m_size.X || h != m_size.Y)
        SetSize(w, h);
}

} // namespace kx::gui
