/*
 * Drives one particle system as a clip object, turning the clip's position, angle, polygon and key
 * point flags into settings of the system or into a matrix at draw time. While m_emitterFollows is
 * set, position and angle go to the system at once; otherwise they are kept here and applied in
 * Draw. SetPoly derives m_scale from the base size and GetPoly rebuilds a polygon from it, so
 * SetPoly(GetPoly()) reapplies the current size after a mode change.
 */
#include "anim/particles/ParticleObject.h"

#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cmath>

namespace kx::misc::anim {

namespace {

constexpr uint32_t FastForwardStep = 20;
enum CustomPulses : uint32_t { PulseResume = 1, PulseRestart = 2, PulseClear = 4 };

} // namespace

CParticleObject::CParticleObject(const char* particleId) : m_system(core::CTimeManager::Instance().AttachTimer())
{
    SetFixEmit(true);
    LoadParticle(particleId);
}

Vector<float> CParticleObject::GetBaseSize() const
{
    // An emitter of 20 by 200 counts as 50 by 200. The minimum also keeps SetPoly from dividing by
    // zero.
    return {std::max(m_baseEmitterSize.X, MinBaseSize), std::max(m_baseEmitterSize.Y, MinBaseSize)};
}

void CParticleObject::Advance() { m_system.FastForward(m_advanceTime, FastForwardStep); }

void CParticleObject::LoadParticle(const char* id)
{
    m_system.Reset();
    if (id && *id)
        m_system.LoadById(ParticleId(id));
    Advance();
    // The reference for scaling: SetPoly multiplies from these values each time, so repeated calls
    // do not compound.
    m_baseEmission = m_system.GetEmission();
    m_baseEmitterSize = m_system.GetEmiterSize();
}

void CParticleObject::SetFixEmit(bool follows)
{
    m_emitterFollows = follows;
    DoSetPos(GetPos());
    m_system.DropOldPos();
    SetAngle(GetAngle());
    SetPoly(GetPoly());
}

void CParticleObject::SetScaled(bool scaled)
{
    m_scaled = scaled;
    SetPoly(GetPoly());
}

void CParticleObject::SetPoly(const Poly<4>& poly)
{
    const Vector<float> base = GetBaseSize();
    const float dx = poly.Points[2].X - poly.Points[0].X, dy = poly.Points[2].Y - poly.Points[0].Y;
    // Points 0 and 2 are opposite corners; the absolute value gives a mirrored polygon the same
    // scale. With a base of 50 by 200, a polygon of 100 by 100 gives 2 and 0.5.
    m_scale = {std::fabs(dx) / base.X, std::fabs(dy) / base.Y};
    if (!m_scaled) {
        // The particles keep their size and the emission follows the area: twice the width and
        // height give four times the emission.
        m_system.SetEmission(m_baseEmission * m_scale.X * m_scale.Y);
        m_system.SetScale({1, 1});
    } else if (m_emitterFollows) {
        m_system.SetScale(m_scale);
    } else {
        // The size comes from the draw transform instead.
        m_system.SetEmission(m_baseEmission);
        m_system.SetScale({1, 1});
        m_system.SetEmiterSize(m_baseEmitterSize);
        return;
    }
    m_system.SetEmiterSize(m_baseEmitterSize.X * m_scale.X, m_baseEmitterSize.Y * m_scale.Y);
}

Poly<4> CParticleObject::GetPoly() const
{
    const Vector<float> base = GetBaseSize();
    const float w = base.X * m_scale.X, h = base.Y * m_scale.Y;
    return Poly4FromRect({-w / 2, -h / 2, w, h});
}

void CParticleObject::ResetPoly()
{
    m_scale = {1, 1};
    SetPoly(GetPoly());
}

void CParticleObject::SetAngle(float angle)
{
    m_angle = angle;
    // When attached, Draw turns the whole effect by m_angle, so passing the angle on would turn it
    // twice.
    m_system.SetObjectAngle(m_emitterFollows ? angle : 0.0f);
}

void CParticleObject::SetAdditiveBlend(bool additive)
{
    const uint32_t flags = m_system.GetFlags();
    m_system.SetFlags(additive ? flags | IsAdditive : flags & ~uint32_t(IsAdditive));
}

bool CParticleObject::IsAdditiveBlend() const { return m_system.GetFlags() & IsAdditive; }

void CParticleObject::SetCustomFlags(int flags)
{
    const uint32_t f = uint32_t(flags);
    if (GetAnimationState() != AnimationStatePlaying) {
        m_system.Pause(false);
    } else {
        // The pulses are tried in the order resume, restart, clear, and each test sees the pause
        // state left by the one before. On a paused effect, 5 resumes, advances, then clears and
        // pauses again, while 2 alone does nothing.
        if (m_system.IsPaused() && (f & PulseResume)) {
            m_system.Pause(false);
            Advance();
        }
        if (!m_system.IsPaused() && (f & PulseRestart)) {
            m_system.Reset();
            Advance();
        }
        if (!m_system.IsPaused() && (f & PulseClear)) {
            m_system.Reset();
            m_system.Pause(true);
        }
    }
    m_customFlags = f;
}

void CParticleObject::Play()
{
    if (m_frozenByPause) {
        m_frozenByPause = false;
        m_system.Pause(false);
    }
    // Only a start from the stopped state resets the effect. The base class call comes last, so
    // this test sees the state from before Play.
    if (GetAnimationState() == AnimationStateStopped) {
        const KeyPoint* keyPoints = GetKeyPoints();
        const bool waits = keyPoints && std::any_of(keyPoints, keyPoints + GetKeyPointCount(),
                                                    [](const KeyPoint& kp) { return kp.customFlags & PulseResume; });
        m_system.Reset();
        if (waits) {
            // The effect waits for the key point that resumes it.
            m_system.Pause(true);
        } else {
            m_system.Pause(false);
            Advance();
        }
    }
    CClipObject::Play();
}

void CParticleObject::Pause()
{
    CClipObject::Pause();
    // The flag makes repeated calls pause the timer once and tells Play that there is a freeze to
    // lift.
    if (!m_frozenByPause) {
        m_frozenByPause = true;
        m_system.Pause(true);
    }
}

void CParticleObject::Stop()
{
    // The unpause below also takes back a pause of the clip's.
    m_frozenByPause = false;
    if (m_system.IsPaused())
        m_system.Pause(false);
    CClipObject::Stop();
}

void CParticleObject::DoSetPos(const Vector<float>& pos)
{
    m_position = pos;
    if (m_emitterFollows)
        m_system.SetLocation(pos);
}

void CParticleObject::Load(const ClipObjectBase* declaration, const LoadPathHelper& paths)
{
    if (declaration && declaration->kind == KindParticle) {
        const ParticleExtension& extension = declaration->ExtensionAs<ParticleExtension>();
        // Loaded first, because both setters below end in SetPoly, which needs the new base size
        // and emission.
        LoadParticle(extension.particleId.c_str());
        // A negative advance time from the declaration means none.
        m_advanceTime = extension.advanceTime > 0 ? uint32_t(extension.advanceTime) : 0;
        SetFixEmit(extension.fixedEmission != 0);
        SetScaled(extension.scale != 0);
    }
    CClipObject::Load(declaration, paths);
}

void CParticleObject::Draw(graphics::CRenderer* renderer) const
{
    if (!renderer || !IsVisible() || m_color.a == 0)
        return;
    const bool tinted = m_color.r < 255 || m_color.g < 255 || m_color.b < 255 || m_color.a < 255;
    if (tinted) {
        renderer->PushColor();
        renderer->SetColor(renderer->GetColor() * m_color);
    }
    const bool transformed = !m_emitterFollows || m_flipFlags != 0;
    if (transformed) {
        const float fx = (m_flipFlags & FlipHorizontal) ? -1.0f : 1.0f;
        const float fy = (m_flipFlags & FlipVertical) ? -1.0f : 1.0f;
        // The emitter is moved to the origin, turned, scaled or flipped there, then moved to the
        // object's position. With emitter and object at x 100, a horizontal flip draws a particle
        // from 110 at 90.
        const Vector<float> e = m_system.GetPosition();
        FloatMatrix m = MatrixTranslation(-e.X, -e.Y);
        if (!m_emitterFollows) {
            m = m * MatrixRotation(m_angle);
            if (m_scaled)
                m = m * MatrixScale(m_scale.X * fx, m_scale.Y * fy);
        } else {
            m = m * MatrixScale(fx, fy);
        }
        m = m * MatrixTranslation(m_position.X, m_position.Y);
        renderer->PushMatrix();
        renderer->ApplyMatrix(m);
    }
    m_system.Render(*renderer);
    if (tinted)
        renderer->PopColor();
    if (transformed)
        renderer->PopMatrix();
}

} // namespace kx::misc::anim
