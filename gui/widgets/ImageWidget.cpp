#include "gui/widgets/ImageWidget.h"

#include "core/Logger.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"

#include <algorithm>

namespace kx::gui {

CImageWidget::CImageWidget() : CImageWidget(graphics::CImage(static_cast<graphics::CTexture*>(nullptr)), Id(), 0, 0) {}

CImageWidget::CImageWidget(const Id& textureName, const Id& id, int layer, unsigned broadcastMask)
    : CImageWidget(graphics::CImage(textureName.view()), id, layer, broadcastMask)
{
}

CImageWidget::CImageWidget(const graphics::CImage& image, const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Image(image)
{
    AddFlags(FlagDisabled);
    const misc::Rect<float>& rect = m_Image.GetRect();
    CImageWidget::SetSize(rect.Width, rect.Height);
}

void CImageWidget::SetTextureByName(const Id& textureName)
{
    m_Image.SetTexture(textureName.view(), true);
    if (!textureName.empty() && !m_Image.GetTexture())
        KX_LOG("gui", diag::LogWarning, "image widget \"%s\": no texture \"%s\"", GetId().c_str(), textureName.c_str());
}

void CImageWidget::SetImage(const Id& textureName)
{
    SetTextureByName(textureName);
    ApplyStretch();
}

void CImageWidget::SetImage(const graphics::CImage& image)
{
    m_Image = image;
    ApplyStretch();
}

void CImageWidget::SetStretchType(StretchType type)
{
    m_StretchType = type;
    ApplyStretch();
}

void CImageWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    ApplyStretch();
}

CBaseWidget::FloatVector CImageWidget::GetPreferredSize() const
{
    if (m_StretchType != StretchNo)
        return {0, 0};
    const misc::Rect<float>& rect = m_Image.GetRect();
    return {rect.Width, rect.Height};
}

void CImageWidget::ApplyStretch()
{
    const float W = m_Size.X, H = m_Size.Y;
    const float w = m_Image.GetRect().Width, h = m_Image.GetRect().Height;
    const auto centred = [&] { m_Image.SetRect({(W - w) / 2, (H - h) / 2, w, h}); };
    const auto proportional = [&] {
        if (w == 0 || h == 0)
            return centred();
        const float k = std::min(W / w, H / h);
        m_Image.SetRect({(W - k * w) / 2, (H - k * h) / 2, k * w, k * h});
    };
    switch (m_StretchType) {
    case StretchProportional:
        proportional();
        break;
    case StretchOnlyDecrease:
        if (W >= w && H >= h)
            centred();
        else
            proportional();
        break;
    case StretchNo:
        centred();
        break;
    default:
        m_Image.SetRect({0, 0, W, H});
        break;
    }
}

void CImageWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    Id texture;
    group.GetStringValue("image", texture);
    SetTextureByName(texture);
    // A widget declared without a width or height takes the image's.
    const misc::Rect<float>& rect = m_Image.GetRect();
    SetSize(m_Size.X != 0 ? m_Size.X : rect.Width, m_Size.Y != 0 ? m_Size.Y : rect.Height);
}

void CImageWidget::DoDraw(graphics::CRenderer* renderer) const
{
    m_Image.Draw(*renderer);
    CWidget::DoDraw(renderer);
}

} // namespace kx::gui
