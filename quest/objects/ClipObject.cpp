/*
 * Runs a clip inside a scene object: loads it, advances and draws it each frame, and finds whether
 * a point touches one of its pictures. SetClipId fills m_clip and m_sourceSize, and Draw scales by
 * m_size over m_sourceSize, so nothing is drawn until a clip with a size is set. The alpha hit
 * test carries the point down through the coordinate frames, from scene to clip view, through any
 * nested clips, to a picture's texels.
 */
#include "quest/objects/ClipObject.h"

#include "anim/ClipViewObject.h"
#include "anim/ImageObject.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Location.h"
#include "core/misc/VectorMath.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlAttributeWriters.h"
#include "core/xml/XmlElement.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "quest/objects/ImageObject.h"
#include "quest/objects/SceneGroup.h"

#include <algorithm>
#include <cmath>

namespace qe {

using kx::misc::Vector;
namespace anim = kx::misc::anim;

namespace {

// The point moved by -origin, turned by -angle, then scaled per axis.
Vector<float> Unplace(const Vector<float>& p, const Vector<float>& origin, float angle, float sx, float sy)
{
    const Vector<float> d = p - origin;
    // The turn comes before the scale because the factors belong to the placed thing's own axes,
    // not to those of the space around it.
    return (kx::misc::MatrixRotation(-angle) * kx::misc::MatrixScale(sx, sy)).TransformPoint(d);
}

bool IsImageOpaque(const anim::CImageObject& image, const Vector<float>& point)
{
    const kx::graphics::CTexture* texture = image.GetTexture();
    if (!texture || !image.GetLocation().IsContains(point))
        return false;
    const kx::misc::Poly<4> poly = image.GetPoly();
    const float dx = std::fabs(poly[2].X - poly[0].X), dy = std::fabs(poly[2].Y - poly[0].Y);
    if (dx <= 0.1f || dy <= 0.1f)
        return false;
    const int w = texture->GetWidth(), h = texture->GetHeight();
    // From the picture's centre to texels counted from the corner: with a 200-texel width drawn
    // 100 wide and no rotation, a point 10 right of the centre becomes 20, then 120.
    Vector<float> q = Unplace(point, image.GetPos(), image.GetAngle(), float(w) / dx, float(h) / dy);
    q.X += float(w / 2);
    q.Y += float(h / 2);
    // The const is cast away because the alpha lookup may have to create the texture's CPU copy on
    // its first read.
    return IsTexelOpaque(const_cast<kx::graphics::CTexture&>(*texture), q.X, q.Y, int(image.GetAnimationTime()));
}

} // namespace

bool IsClipPointOpaque(const anim::CClip& clip, const Vector<float>& point)
{
    const Vector<float> size = clip.GetSize();
    if (std::fabs(size.X) <= 0.1f || std::fabs(size.Y) <= 0.1f)
        return false;
    for (const auto& object : clip.GetObjects()) {
        if (!object->IsVisible())
            continue;
        if (const auto* view = dynamic_cast<const anim::CClipViewObject*>(object.get())) {
            if (!view->IsContains(point))
                continue;
            const anim::CClip& nested = view->GetClip();
            const Vector<float> nestedSize = nested.GetSize(), viewSize = nested.GetViewSize();
            if (nestedSize.X == 0 || nestedSize.Y == 0)
                continue;
            // The nested clip is placed by its centre, while the recursive call counts from the
            // view's top-left corner, hence the half view added afterwards.
            Vector<float> q = Unplace(point, nested.GetPos(), nested.GetAngle(), viewSize.X / nestedSize.X,
                                      viewSize.Y / nestedSize.Y);
            q += viewSize / 2.0f;
            // Nesting is bounded when clips are built, so the recursion is too.
            if (IsClipPointOpaque(nested, q))
                return true;
        } else if (const auto* image = dynamic_cast<const anim::CImageObject*>(object.get())) {
            if (IsImageOpaque(*image, point))
                return true;
        }
    }
    return false;
}

float CClipObject::GetClipTime() const
{
    // Starting at -1 keeps "no one-shot" apart from a one-shot of period 0. One-shots of 300 and
    // 1200 give 1200, whatever the periods of the other objects.
    int longest = -1;
    for (const auto& object : m_clip.GetObjects())
        if (object->GetAnimationType() == anim::CClipObject::AnimationTypeOnce)
            longest = std::max(longest, object->GetPeriodTime());
    return longest < 0 ? -1.0f : float(longest);
}

void CClipObject::SetClipId(const ObjectId& id)
{
    m_clipId = id;
    // Setting the same id again leaves the clip at its current time instead of jumping it to the
    // end state.
    if (m_clip.GetClipId() == m_clipId)
        return;
    m_clip.Load(anim::ClipId(m_clipId.view()));
    // Shown in its end state: advanced silently past its longest one-shot animation.
    m_clip.DisableSounds(true);
    m_clip.SetTime(0);
    const int t = int(GetClipTime());
    if (t > 0)
        m_clip.MoveTime(t);
    // Sounds are stopped while the clip is still muted. Unmuting here ignores m_soundsDisabled and
    // the hidden flags, which the next Update applies again.
    for (const auto& object : m_clip.GetObjects())
        object->StopAllSounds();
    m_clip.DisableSounds(false);
    m_sourceSize = m_clip.GetSize();
}

void CClipObject::DisableSounds(bool disable)
{
    if (m_clip.AreSoundsDisabled() != disable)
        m_clip.DisableSounds(disable);
    m_soundsDisabled = disable;
}

void CClipObject::Update()
{
    const CSceneGroup* group = GetParentGroup();
    // Worked out anew on every call, before the clip advances, so a change of the hidden flags
    // needs no notification.
    const bool mute =
        m_soundsDisabled || ReadObjectFlag(ObjectFlagHidden) || (group && group->ReadObjectFlag(ObjectFlagHidden));
    if (m_clip.AreSoundsDisabled() != mute)
        m_clip.DisableSounds(mute);
    m_clip.Update();
}

void CClipObject::Draw(kx::graphics::CRenderer* renderer) const
{
    if (!renderer || m_sourceSize.X == 0 || m_sourceSize.Y == 0)
        return;
    renderer->PushMatrix();
    renderer->ApplyMatrix(kx::misc::MatrixScale(m_size.X / m_sourceSize.X, m_size.Y / m_sourceSize.Y));
    m_clip.Draw(renderer);
    renderer->PopMatrix();
}

bool CClipObject::IsContains(const Vector<float>& p) const
{
    if (!m_useAlpha)
        return CSceneObject::IsContains(p);
    // The rectangle test spares most points the walk through the clip's objects, and the size
    // limit protects the divisions below.
    if (!GetPoly().IsContains(p.X, p.Y) || std::fabs(m_size.X) <= 0.1f || std::fabs(m_size.Y) <= 0.1f)
        return false;
    const Vector<float> view = m_clip.GetViewSize();
    Vector<float> d = Unplace(p, m_pos, m_angle, view.X / m_size.X, view.Y / m_size.Y);
    d += view / 2.0f;
    return IsClipPointOpaque(m_clip, d);
}

void CClipObject::Save(kx::misc::CXmlElement& parent, bool stateOnly)
{
    kx::misc::CXmlElement element(parent, "object");
    SavePlacement(element, stateOnly);
    element.Attr("type", "clip");
    SaveColor(element, stateOnly);
    if (stateOnly)
        return;
    element.Attr("clip_id", kx::misc::EscapeXml(m_clip.GetClipId().view()).c_str());
    kx::misc::XmlWriteBoolAttribute(element, "use_alpha", m_useAlpha);
}

void CClipObject::Load(const kx::core::CSettingsGroup* group, bool stateOnly)
{
    if (!group)
        return;
    LoadPlacement(*group, stateOnly);
    LoadColor(*group);
    if (stateOnly)
        return;
    // SetClipId changes m_sourceSize but not m_size, so the size read with the placement stands.
    SetClipId(ObjectId(std::string_view(group->GetValue("clip_id"))));
    UseAlpha(group->GetValue("use_alpha") == "true");
}

} // namespace qe
