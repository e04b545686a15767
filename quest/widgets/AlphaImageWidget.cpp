/*
 * Decides by the texel under the pointer whether a press, release or move belongs to the widget.
 * Loading prepares the texture's pixel buffer, and the three pointer handlers then ask the same
 * opacity test. Broadcast events are refused before any texel is read, and a widget without a
 * texture takes nothing through that test.
 */
#include "quest/widgets/AlphaImageWidget.h"

#include "graphics/texture/Texture.h"
#include "graphics/texture/TexturesAlpha.h"
#include "quest/objects/ImageObject.h"

namespace qe {

CAlphaImageWidget::CAlphaImageWidget() : CAlphaImageWidget(Id(), Id(), 0, 0) {}

CAlphaImageWidget::CAlphaImageWidget(const Id& textureName, const Id& id, int layer, unsigned broadcastMask)
    : CImageWidget(textureName, id, layer, broadcastMask)
{
    // Done in the body, after the base constructor, so the widget starts enabled whatever flags
    // the base set. The default constructor delegates here and gets the same.
    RemFlags(FlagDisabled);
}

CAlphaImageWidget::CAlphaImageWidget(const kx::graphics::CImage& image, const Id& id, int layer, unsigned broadcastMask)
    : CImageWidget(image, id, layer, broadcastMask)
{
    RemFlags(FlagDisabled);
}

void CAlphaImageWidget::Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates)
{
    CImageWidget::Load(group, templates);
    // The pixels are read once here, so pointer events never load them.
    kx::graphics::CTexture* texture = GetImage().GetTexture();
    // The buffer is made only when the shared alpha data is not loaded and the texture has a
    // surface to read from.
    if (!kx::graphics::CTexturesAlpha::Instance().IsLoaded() && texture && texture->GetSurface()) {
        texture->CreateBuffer();
        texture->LoadBuffer();
    }
}

bool CAlphaImageWidget::IsOpaque(const IntVector& pos) const
{
    kx::graphics::CTexture* texture = GetImage().GetTexture();
    // The pixel shows what lies at its centre.
    return texture && IsTexelOpaque(*texture, float(pos.X) + 0.5f, float(pos.Y) + 0.5f, int(GetImage().GetTime()));
}

bool CAlphaImageWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    // A move taken by the routing ends here, without a "mouse_move" from this widget.
    if (RouteOnMouseMove(pos, keyboardState, broadcast))
        return true;
    if (broadcast || !IsOpaque(pos))
        return false;
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("mouse_move", this);
    return true;
}

bool CAlphaImageWidget::OnMouseDown(const IntVector& pos, MouseButtons, int, bool broadcast)
{
    return !broadcast && IsOpaque(pos);
}

bool CAlphaImageWidget::OnMouseUp(const IntVector& pos, MouseButtons, int, bool broadcast)
{
    return !broadcast && IsOpaque(pos);
}

} // namespace qe
