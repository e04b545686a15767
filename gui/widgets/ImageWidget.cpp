/*
 * Places one image inside the widget according to the stretch mode. Changes of image, mode or size
 * all end in ApplyStretch, which computes the image's rectangle in the widget's coordinates, so
 * drawing needs no arithmetic of its own.
 */
#include "gui/widgets/ImageWidget.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/SettingKeys.h"

#include <algorithm>

namespace kx::gui {

CImageWidget::CImageWidget() : CImageWidget(graphics::CImage(static_cast<graphics::CTexture*>(nullptr)), Id(), 0, 0) {}

CImageWidget::CImageWidget(const Id& textureName, const Id& id, int layer, unsigned broadcastMask)
    : CImageWidget(graphics::CImage(textureName.view()), id, layer, broadcastMask)
{
}

CImageWidget::CImageWidget(const graphics::CImage& image, const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask), m_image(image)
{
    AddFlags(FlagDisabled);
    const misc::Rect<float>& rect = m_image.GetRect();
    CImageWidget::SetSize(rect.Width, rect.Height);
}

void CImageWidget::SetTextureByName(const Id& textureName)
{
    m_image.SetTexture(textureName.view(), true);
    // An empty name is a normal way to have no image, so only a name that yields no texture is
    // logged.
    if (!textureName.empty() && !m_image.GetTexture())
        KX_LOG("gui", diag::LogWarning, "image widget \"%s\": no texture \"%s\"", GetId().c_str(), textureName.c_str());
}

void CImageWidget::SetImage(const Id& textureName)
{
    SetTextureByName(textureName);
    ApplyStretch();
}

void CImageWidget::SetImage(const graphics::CImage& image)
{
    m_image = image;
    ApplyStretch();
}

void CImageWidget::SetStretchType(StretchType type)
{
    m_stretchType = type;
    ApplyStretch();
}

void CImageWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    ApplyStretch();
}

CBaseWidget::FloatVector CImageWidget::GetPreferredSize() const
{
    // The other modes fit the image to whatever room the widget has, so the image asks for no
    // size.
    if (m_stretchType != StretchNo)
        return {0, 0};
    const misc::Rect<float>& rect = m_image.GetRect();
    return {rect.Width, rect.Height};
}

void CImageWidget::ApplyStretch()
{
    const float W = m_size.X, H = m_size.Y;
    const float w = m_image.GetRect().Width, h = m_image.GetRect().Height;
    const auto centred = [&] { m_image.SetRect({(W - w) / 2, (H - h) / 2, w, h}); };
    const auto proportional = [&] {
        // A side of 0 would be a division by zero in the scale below.
        if (w == 0 || h == 0)
            return centred();
        // The smaller ratio lets both sides fit: a 50 by 50 image in a 200 by 100 widget gets k =
        // min(4, 2) = 2 and the rectangle (50, 0, 100, 100).
        const float k = std::min(W / w, H / h);
        m_image.SetRect({(W - k * w) / 2, (H - k * h) / 2, k * w, k * h});
    };
    switch (m_stretchType) {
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
        m_image.SetRect({0, 0, W, H});
        break;
    }
}

void CImageWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    Id texture;
    group.GetStringValue(keys::Image, texture);
    // Not SetImage: its ApplyStretch would overwrite the image's rectangle, which still has to
    // supply a missing width or height below. SetSize applies the stretch at the end.
    SetTextureByName(texture);
    // A widget declared without a width or height takes the image's.
    const misc::Rect<float>& rect = m_image.GetRect();
    SetSize(m_size.X != 0 ? m_size.X : rect.Width, m_size.Y != 0 ? m_size.Y : rect.Height);
}

void CImageWidget::DoDraw(graphics::CRenderer* renderer) const
{
    m_image.Draw(*renderer);
    CWidget::DoDraw(renderer);
}

} // namespace kx::gui
