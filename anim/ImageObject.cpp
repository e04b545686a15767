/*
 * Draws one texture as a quadrilateral whose absolute corners are cached. Changes of contour,
 * angle, position or flip flags only mark the corners as stale, and the next visible draw works
 * them out again, so a still image costs no geometry work. The frame of an animated texture comes
 * from a clock that the updates advance and a new play sets back to zero.
 */
#include "anim/ImageObject.h"

#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <cmath>
#include <utility>

namespace kx::misc::anim {

namespace {

constexpr float Tolerance = 0.001f;

bool DiffersFrom(const Poly<4>& a, const Poly<4>& b)
{
    // A NaN coordinate compares false and so never counts as a difference.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a.Points[i].X - b.Points[i].X) > Tolerance ||
            std::fabs(a.Points[i].Y - b.Points[i].Y) > Tolerance)
            return true;
    return false;
}

} // namespace

CImageObject::CImageObject(const char* textureId)
{
    // The image comes first because the contour takes its size from the texture.
    SetImage(textureId ? textureId : "");
    ResetPoly();
}

void CImageObject::SetImage(std::string_view id)
{
    core::CTextureManager& textures = core::CTextureManager::Instance();
    m_texture = id.empty() ? nullptr : textures.GetItem(id);
    // The id is read back from the manager, so it is empty when no texture was found, whatever was
    // asked for.
    m_imageId = m_texture ? ClipId(textures.GetItemId(m_texture)) : ClipId();
}

void CImageObject::Update() { m_animationTime += core::CTimeManager::Instance().GetFrameDelta(); }

void CImageObject::SetPoly(const Poly<4>& poly)
{
    if (DiffersFrom(poly, m_location.Contour)) {
        m_location.Contour = poly;
        m_polyChanged = true;
    }
}

void CImageObject::ResetPoly()
{
    // Without a texture there is no size to take, and the old contour stays.
    if (!m_texture)
        return;
    const float w = float(m_texture->GetWidth());
    const float h = float(m_texture->GetHeight());
    // Centred on the position: a 64 by 32 texture spans -32..32 and -16..16.
    SetPoly(Poly4FromRect({-w / 2, -h / 2, w, h}));
}

void CImageObject::SetAngle(float angle)
{
    // The comparison is with the stored angle, so tiny steps add up until they count: from 0,
    // 0.0006 is dropped but 0.0012 is taken.
    if (std::fabs(angle - m_location.Angle) > Tolerance) {
        m_location.Angle = angle;
        m_polyChanged = true;
    }
}

void CImageObject::SetFlipFlags(int flags)
{
    if (flags != m_flipFlags) {
        m_flipFlags = uint8_t(flags);
        m_polyChanged = true;
    }
}

void CImageObject::DoSetPos(const Vector<float>& pos)
{
    // Compared exactly, unlike angle and contour, so even the smallest move is kept.
    if (pos.X != m_location.Pos.X || pos.Y != m_location.Pos.Y) {
        m_location.Pos = pos;
        m_polyChanged = true;
    }
}

void CImageObject::Load(const ClipObjectBase* declaration, const LoadPathHelper& paths)
{
    if (declaration && declaration->kind == KindImage)
        SetImage(declaration->ExtensionAs<ImageExtension>().imageId.view());
    CClipObject::Load(declaration, paths);
}

void CImageObject::Play()
{
    CClipObject::Play();
    m_animationTime = 0;
}

void CImageObject::Draw(graphics::CRenderer* renderer) const
{
    if (!renderer || !IsVisible() || !m_texture)
        return;
    if (m_polyChanged) {
        // With corners in the order top-left, top-right, bottom-right, bottom-left the swaps mirror the texture
        // inside the same quadrilateral.
        m_drawnPoly = m_location.GetPoly();
        Vector<float>* p = m_drawnPoly.Points;
        if (m_flipFlags & FlipVertical) {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
        // With both flags the corners a, b, c, d end as c, d, a, b, which is a half turn.
        if (m_flipFlags & FlipHorizontal) {
            std::swap(p[0], p[1]);
            std::swap(p[3], p[2]);
        }
        m_polyChanged = false;
    }
    if (m_additiveBlend) {
        renderer->PushBlendMode();
        renderer->SetBlendMode(graphics::BlendAdditive);
    }
    if (m_texture->IsAnimated()) {
        // A negative frame draws nothing, yet control still reaches the pop that balances the
        // blend mode pushed above.
        const int frame = m_texture->GetFrameByTime(int(m_animationTime));
        if (frame >= 0)
            renderer->RenderTexture(m_texture, m_drawnPoly, unsigned(frame), m_color);
    } else {
        renderer->RenderTexture(m_texture, m_drawnPoly, 0u, m_color);
    }
    if (m_additiveBlend)
        renderer->PopBlendMode();
}

} // namespace kx::misc::anim
