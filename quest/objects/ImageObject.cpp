#include "quest/objects/ImageObject.h"

#include "core/diag/Logger.h"
#include "core/misc/FloatMatrix.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/time/GroupTimer.h"
#include "core/time/TimeManager.h"
#include "core/xml/XmlElement.h"
#include "graphics/Renderer.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/texture/TexturesAlpha.h"
#include "quest/QuestData.h"
#include "script/bind/ReportText.h"

#include <algorithm>
#include <cmath>

namespace qe {

using kx::misc::Vector;

namespace {

std::string_view DeclaredName(const kx::graphics::CTexture* texture)
{
    const auto* record = texture ? texture->GetRecord() : nullptr;
    return record ? record->name.View() : std::string_view();
}

} // namespace

ObjectId CImageObject::GetSourceId() const { return ObjectId(DeclaredName(m_texture.Get())); }

bool CImageObject::IsTextureMissing() const
{
    return !m_requestedId.view().empty() && (!m_texture || m_texture->GetWidth() == 0 || m_texture->GetHeight() == 0);
}

void CImageObject::SetTextureId(const ObjectId& id)
{
    SetFileTextureId(id);
    if (m_requestedId.view().empty() || m_texture)
        return;
    // Named by the object and the script line that set it (or the quest's file, outside a script).
    const std::string where = kxbind::i::CallingLocation();
    KX_LOG("quest", kx::diag::LogWarning, "Error using texture tex_id=%s: image object \"%s\" %s %s",
           m_requestedId.c_str(), GetId().c_str(), where.empty() ? "of" : "set at",
           where.empty() ? CQuestData::XmlPath : where.c_str());
}

void CImageObject::SetFileTextureId(const ObjectId& id)
{
    m_textureId = id;
    m_requestedId = id;
    if (m_textureId.view().empty())
        return;
    if (m_texture && DeclaredName(m_texture.Get()) == m_textureId.view())
        return;
    m_texture = kx::core::CTextureManager::Instance().GetItem(m_textureId.view());
    if (m_texture) {
        m_sourceSize = {float(m_texture->GetWidth()), float(m_texture->GetHeight())};
        return;
    }
    m_sourceSize = {};
    m_textureId = ObjectId();
}

float CImageObject::GetTotalTime() const { return m_texture ? float(m_texture->GetAnimTime()) : 0.0f; }

void CImageObject::Update()
{
    if (!m_texture || !m_texture->GetSurface() || !m_texture->IsAnimated())
        return;
    m_animationTime += int(kx::core::CTimeManager::Instance().GetRootGroup()->GetFrameDelta());
}

void CImageObject::Draw(kx::graphics::CRenderer* renderer) const
{
    kx::graphics::CTexture* texture = m_texture.Get();
    if (!renderer || !texture || !texture->GetSurface() || m_sourceSize.X == 0 || m_sourceSize.Y == 0)
        return;
    renderer->PushMatrix();
    const float sx = m_size.X / m_sourceSize.X, sy = m_size.Y / m_sourceSize.Y;
    renderer->ApplyMatrix(kx::misc::MatrixTranslation(-m_sourceSize.X / 2 * sx, -m_sourceSize.Y / 2 * sy));
    renderer->ApplyMatrix(kx::misc::MatrixScale(sx, sy));
    const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
    const int frame = texture->IsAnimated() ? texture->GetFrameByTime(m_animationTime) : 0;
    renderer->RenderTexture(texture, kx::misc::Rect<float>(0, 0, w, h), unsigned(frame < 0 ? 0 : frame),
                            kx::graphics::Color());
    renderer->PopMatrix();
}

namespace {

// One texel's alpha; the frame's edge texels stand for those beyond it, as the device's clamped addressing has them.
int OneTexelAlpha(kx::graphics::CTexture& texture, int x, int y, int frame)
{
    x = std::clamp(x, 0, texture.GetWidth() - 1);
    y = std::clamp(y, 0, texture.GetHeight() - 1);
    const kx::graphics::CTexturesAlpha& masks = kx::graphics::CTexturesAlpha::Instance();
    if (masks.IsLoaded())
        return masks.IsPixelOpaque(texture, x, y) ? 255 : 0;
    const uint32_t* pixel = texture.GetPixelPtr(x, y, frame);
    if (!pixel) {
        texture.CreateBuffer();
        texture.LoadBuffer();
        pixel = texture.GetPixelPtr(x, y, frame);
    }
    return pixel ? int(*pixel >> 24) : 0;
}

} // namespace

float TexelAlpha(kx::graphics::CTexture& texture, float fx, float fy, int animationTime)
{
    // A point on the frame's left or top edge is in it, one on its right or bottom edge out: the rasteriser fills
    // the pixels whose centres lie on a left or top edge of what it draws.
    const float w = float(texture.GetWidth()), h = float(texture.GetHeight());
    if (!(fx >= 0 && fy >= 0 && fx < w && fy < h))
        return 0;
    // Linear filtering: texel centres lie half a texel in from their corners, and a point takes the four around it,
    // each by its nearness.
    const float sx = fx - 0.5f, sy = fy - 0.5f;
    const float left = std::floor(sx), top = std::floor(sy);
    const float ax = sx - left, ay = sy - top;
    const int x = int(left), y = int(top);
    const int frame = texture.GetFrameByTime(animationTime);
    float alpha = 0;
    for (int dy = 0; dy <= 1; ++dy)
        for (int dx = 0; dx <= 1; ++dx) {
            const float weight = (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay);
            if (weight > 0)
                alpha += weight * float(OneTexelAlpha(texture, x + dx, y + dy, frame));
        }
    return alpha;
}

bool IsTexelOpaque(kx::graphics::CTexture& texture, float fx, float fy, int animationTime)
{
    return TexelAlpha(texture, fx, fy, animationTime) > 0;
}

float CImageObject::AlphaAt(const Vector<float>& p) const
{
    kx::graphics::CTexture* texture = m_texture.Get();
    if (!texture)
        return 0;
    const Vector<float> d(p.X - m_pos.X, p.Y - m_pos.Y);
    // Outside the circle around the rectangle the point cannot be inside it: most objects of a scene are passed over
    // here without turning their rectangle.
    if (4 * (d.X * d.X + d.Y * d.Y) > m_size.X * m_size.X + m_size.Y * m_size.Y)
        return 0;
    // The rectangle itself is the frame's: a point on its left or top edge is in, as the rasteriser fills them.
    const float c = std::cos(m_angle), s = std::sin(m_angle);
    const Vector<float> u(c * d.X + s * d.Y, -s * d.X + c * d.Y);
    const float tx = u.X * m_sourceSize.X / m_size.X + m_sourceSize.X / 2;
    const float ty = u.Y * m_sourceSize.Y / m_size.Y + m_sourceSize.Y / 2;
    return TexelAlpha(*texture, tx, ty, m_animationTime);
}

bool CImageObject::IsContains(const Vector<float>& p) const { return AlphaAt(p) > 0; }

// Half opaque or more: what lies beneath shows at half its strength at most.
bool CImageObject::IsCovering(const Vector<float>& p) const { return AlphaAt(p) >= 127.5f; }

void CImageObject::Save(kx::misc::CXmlElement& parent, bool stateOnly)
{
    kx::misc::CXmlElement element(parent, "object");
    SavePlacement(element, stateOnly);
    element.Attr("type", "image");
    SaveColor(element, stateOnly);
    if (!stateOnly)
        element.Attr("image_id", kx::misc::EscapeXml(DeclaredName(m_texture.Get())).c_str());
}

void CImageObject::Load(const kx::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    LoadPlacement(*group, stateOnly);
    LoadColor(*group);
    if (!stateOnly)
        SetFileTextureId(ObjectId(std::string_view(group->GetValue("image_id"))));
}

} // namespace qe
