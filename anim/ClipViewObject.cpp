/*
 * Playback, time and sound calls go to the base class first and then to the nested clip, so the
 * object's key points and the clip's contents move together. Size calls turn a polygon into the
 * clip's width and height and back.
 */
#include "anim/ClipViewObject.h"

#include <cmath>

namespace kx::misc::anim {

bool CClipViewObject::SetClip(const ClipId& id)
{
    m_clipId = id;
    return m_clip.Load(id, true);
}

void CClipViewObject::Load(const ClipObjectBase* declaration, const LoadPathHelper& paths)
{
    // A null declaration or one of another kind leaves the current clip in place. Loading it first
    // means the base call already works on the new clip.
    if (declaration && declaration->kind == KindClip)
        SetClip(declaration->ExtensionAs<ClipViewExtension>().clipId);
    CClipObject::Load(declaration, paths);
}

void CClipViewObject::Draw(graphics::CRenderer* renderer) const
{
    if (IsVisible())
        m_clip.Draw(renderer);
}

void CClipViewObject::SetPoly(const Poly<4>& poly)
{
    // Only corners 0 and 2 count, so offset and mirroring are lost: (10, 5) and (-10, -5) give 20
    // by 10.
    m_clip.SetSize({std::fabs(poly.Points[2].X - poly.Points[0].X), std::fabs(poly.Points[2].Y - poly.Points[0].Y)});
}

Poly<4> CClipViewObject::GetPoly() const
{
    const Vector<float> s = m_clip.GetSize();
    return Poly4FromRect({-s.X / 2, -s.Y / 2, s.X, s.Y});
}

void CClipViewObject::ResetPoly()
{
    const Vector<float> v = m_clip.GetViewSize();
    SetPoly(Poly4FromRect({-v.X / 2, -v.Y / 2, v.X, v.Y}));
}

void CClipViewObject::DisableSounds(bool disable)
{
    CClipObject::DisableSounds(disable);
    m_clip.DisableSounds(disable);
}

void CClipViewObject::StopAllSounds()
{
    CClipObject::StopAllSounds();
    m_clip.StopAllSounds();
}

void CClipViewObject::SetTime(int time, bool apply)
{
    CClipObject::SetTime(time, apply);
    // The clip takes no apply flag.
    m_clip.SetTime(time);
}

void CClipViewObject::MoveTime(int time, bool apply)
{
    CClipObject::MoveTime(time, apply);
    m_clip.MoveTime(time);
}

void CClipViewObject::Play()
{
    CClipObject::Play();
    m_clip.Play();
}

void CClipViewObject::Pause()
{
    CClipObject::Pause();
    m_clip.Pause();
}

void CClipViewObject::Stop()
{
    CClipObject::Stop();
    m_clip.Stop();
}

} // namespace kx::misc::anim
