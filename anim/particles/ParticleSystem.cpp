#include "anim/particles/ParticleSystem.h"

#include "anim/particles/ParticleStatistics.h"
#include "anim/particles/ParticlesLoader.h"
#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/misc/FloatMatrix.h"
#include "core/time/TimeManager.h"
#include "core/time/Timer.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <cmath>

namespace kx::graphics {

namespace {

constexpr const char* Channel = "particle";

} // namespace

CParticleSystem::CParticleSystem(core::CTimer* timer) : m_timer(timer) { m_previousPosition = m_declaration.pos; }

CParticleSystem::CParticleSystem(const CParticleSystem& other)
    : CLiveObject(other), m_particles(other.m_particles), m_declaration(other.m_declaration),
      m_timer(other.Timer() ? other.Timer()->Duplicate() : nullptr), m_texture(other.m_texture),
      m_movementAngle(other.m_movementAngle), m_elapsed(other.m_elapsed), m_previousPosition(other.m_previousPosition),
      m_limitFactor(other.m_limitFactor), m_accumulator(other.m_accumulator), m_objectAngle(other.m_objectAngle),
      m_scale(other.m_scale), m_burstPending(other.m_burstPending), m_hasPreviousPosition(other.m_hasPreviousPosition),
      m_liveCount(other.m_liveCount)
{
}

CParticleSystem::~CParticleSystem()
{
    if (core::CTimer* timer = Timer())
        timer->Destroy();
}

void CParticleSystem::SetTimer(core::CTimer* timer)
{
    core::CTimer* old = Timer();
    if (old && old != timer)
        old->Destroy();
    m_timer = timer;
}

core::CTimer* CParticleSystem::Timer() const { return m_timer.Get(); }

bool CParticleSystem::LoadById(const misc::anim::ParticleId& id)
{
    if (id.empty())
        return false;
    const ParticleDeclaration* found = misc::anim::CParticlesLoader::Instance().Find(id);
    if (!found) {
        KX_LOG(Channel, diag::LogError, "cannot load particle: %s", id.c_str());
        return false;
    }
    m_declaration = *found;
    m_hasPreviousPosition = false;
    SetWindDirection(m_declaration.windDirection);
    if (!m_declaration.textureId.empty() && !LoadTexture(m_declaration.textureId))
        KX_LOG(Channel, diag::LogWarning, "texture not found: %s", m_declaration.textureId.c_str());

    const uint32_t flags = m_declaration.flags;
    double factor = 1;
    if (!(flags & misc::anim::IsBurst)) {
        double t = m_declaration.lifeTimeMax;
        if (!(flags & misc::anim::IsContinuous) && m_declaration.systemLifeTime < t)
            t = m_declaration.systemLifeTime;
        factor = t / 1000 * 1.5;
    }
    m_limitFactor = float(factor);
    // Truncated in a wide type: an emission that gives no sensible count ends at the cap below.
    const double wanted = factor * m_declaration.emission;
    int64_t n = std::isfinite(wanted) && std::fabs(wanted) < 1e18 ? int64_t(wanted) : -1;
    if (int64_t(m_declaration.maxLifeParticles) < n) {
        n = m_declaration.maxLifeParticles;
        m_limitFactor = -1;
    }
    if (n < 0 || n > MaxParticles)
        n = MaxParticles;
    SetLimit(int(n));
    return true;
}

bool CParticleSystem::LoadTexture(const misc::anim::ParticleId& textureId)
{
    const CTexture* texture = core::CTextureManager::Instance().GetItem(textureId.view());
    if (!texture)
        return false;
    m_texture = texture;
    m_declaration.textureId = textureId;
    return true;
}

void CParticleSystem::Reset()
{
    if (core::CTimer* timer = Timer())
        timer->SetTime(0);
    m_elapsed = 0;
    m_burstPending = true;
    m_liveCount = 0;
}

void CParticleSystem::Update()
{
    if (core::CTimer* timer = Timer())
        Step(timer->GetFrameDelta());
}

void CParticleSystem::Step(uint32_t dt)
{
    UpdateParticles(dt);
    Emit(dt);
}

void CParticleSystem::FastForward(uint32_t total, uint32_t step)
{
    core::CTimer* timer = Timer();
    if (total == 0 || !timer)
        return;
    // A step of 0 would never reach the total: the whole time becomes one step.
    if (step == 0)
        step = total;
    const uint32_t base = timer->GetTime();
    uint32_t t = 0;
    while (total > t + step) {
        t += step;
        timer->SetTime(base + t);
        Step(step);
    }
    timer->SetTime(base + total);
    Step(total - t);
}

bool CParticleSystem::IsDead() const
{
    if (m_declaration.flags & misc::anim::IsBurst)
        return m_liveCount == 0;
    if (m_declaration.flags & misc::anim::IsContinuous)
        return false;
    return float(m_elapsed) > m_declaration.systemLifeTime && m_liveCount == 0;
}

void CParticleSystem::Pause(bool pause)
{
    if (core::CTimer* timer = Timer())
        timer->Pause(pause);
}

bool CParticleSystem::IsPaused() const
{
    const core::CTimer* timer = Timer();
    return timer && timer->IsPaused();
}

void CParticleSystem::SetEmission(float emission)
{
    if (!(emission > 0)) {
        m_declaration.emission = 0;
        return;
    }
    if (m_limitFactor > 0) {
        const double n = double(m_limitFactor) * emission;
        if (n > m_declaration.maxLifeParticles)
            m_declaration.maxLifeParticles = n > MaxParticles ? MaxParticles : int(n);
    }
    m_declaration.emission = emission;
}

void CParticleSystem::SetWindDirection(float angle)
{
    m_declaration.windDirection = angle;
    m_declaration.wind = {std::cos(angle), std::sin(angle)};
}

void CParticleSystem::SetLocation(const misc::Vector<float>& p)
{
    const misc::Vector<float> d(p.X - m_declaration.pos.X, p.Y - m_declaration.pos.Y);
    // Whole pixels only, so that many small moves never shift the centres of the accelerations.
    const auto whole = [](float v) { return std::isfinite(v) && std::fabs(v) < 65536.0f ? int(v) : 0; };
    const int dx = whole(d.X), dy = whole(d.Y);
    const bool carry = m_declaration.flags & misc::anim::IsMoveWithEmitter;
    for (Particle& particle : m_particles) {
        particle.origin.X = int16_t(particle.origin.X + dx);
        particle.origin.Y = int16_t(particle.origin.Y + dy);
        if (carry) {
            particle.position.X += d.X;
            particle.position.Y += d.Y;
        }
    }
    m_movementAngle = 0;
    if ((m_declaration.flags & misc::anim::IsOrientToMove) && (std::fabs(d.X) > 0.0001f || std::fabs(d.Y) > 0.0001f)) {
        const float length = std::sqrt(d.X * d.X + d.Y * d.Y);
        m_movementAngle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.Y / length)));
        if (d.X > 0)
            m_movementAngle = -m_movementAngle;
    }
    if (m_hasPreviousPosition) {
        m_previousPosition = m_declaration.pos;
    } else {
        m_previousPosition = p;
        m_hasPreviousPosition = true;
    }
    m_declaration.pos = p;
}

void CParticleSystem::Render(CRenderer& renderer) const
{
    if (!m_texture || m_liveCount == 0)
        return;
    const Color& c = renderer.GetColor();
    if (c.a == 0)
        return;
    const misc::FloatMatrix base = renderer.GetScreenMatrix();
    renderer.BeginScreenTriangles(const_cast<CSurface*>(m_texture->GetSurface()),
                                  (m_declaration.flags & misc::anim::IsAdditive) ? BlendAdditive : BlendNormal);

    const core::CApplication* app = core::CApplication::Instance();
    const bool statistics = app && app->GetDebugLevel() >= 2;
    const float k[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    const float tw = float(m_texture->GetWidth()), th = float(m_texture->GetHeight());
    const float hw = tw * m_scale.X / 2, hh = th * m_scale.Y / 2;
    const bool animated = m_texture->IsAnimated();
    const UVRect still = m_texture->GetSurfaceRect();

    for (uint32_t i = 0; i < m_liveCount; ++i) {
        const Particle& p = m_particles[i];
        if (!(p.size >= 0.1f))
            continue;
        if (statistics) {
            CParticleStatistics& stats = CParticleStatistics::Instance();
            stats.AddFillArea(m_declaration.id, (tw * m_scale.X * p.size) * (th * m_scale.Y * p.size), 1);
            stats.AddSourceArea(m_declaration.id, tw * th, 1);
        }
        const float x0 = p.position.X - hw * p.size, y0 = p.position.Y - hh * p.size;
        const float x1 = p.position.X + hw * p.size, y1 = p.position.Y + hh * p.size;
        UVRect uv = still;
        if (animated) {
            const int frame = m_texture->GetFrameByTime(p.age);
            if (frame >= 0)
                uv = m_texture->GetFrameSurfaceRect(unsigned(frame));
        }
        misc::FloatMatrix m = base;
        if (std::fabs(p.angle) > 0.01f)
            m = misc::MatrixTranslation(-p.position.X, -p.position.Y) * misc::MatrixRotation(p.angle) *
                misc::MatrixTranslation(p.position.X, p.position.Y) * base;

        // Colour between start and mid in the first half of the life, mid and end in the second. A life of 0 or
        // 1 ms has no halves: it shows the end colour.
        const uint32_t h = p.life / 2u;
        const uint8_t *from = p.midColor, *to = p.endColor;
        float t = 1;
        if (h > 0) {
            if (p.age < h) {
                from = p.startColor;
                to = p.midColor;
                t = float(p.age) / float(h);
            } else {
                t = float(p.age - h) / float(h);
            }
        }
        uint8_t channel[4];
        for (int j = 0; j < 4; ++j) {
            const float v = (from[j] + (to[j] - from[j]) * t) * k[j];
            channel[j] = uint8_t(std::isfinite(v) && std::fabs(v) < 1e9f ? int64_t(v) : 0);
        }
        const uint32_t packed =
            uint32_t(channel[3]) << 24 | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | channel[2];

        const misc::Vector<float> c0 = m.TransformPoint({x0, y0}), c1 = m.TransformPoint({x1, y0}),
                                  c2 = m.TransformPoint({x0, y1}), c3 = m.TransformPoint({x1, y1});
        platform::ScreenVertex v[CRenderer::kMaxScreenVertices];
        const auto vertex = [packed](const misc::Vector<float>& q, float u, float w) {
            return platform::ScreenVertex{q.X, q.Y, 0.0f, 1.0f, packed, 0u, u, w};
        };
        v[0] = vertex(c0, uv.u1, uv.v1);
        v[1] = vertex(c1, uv.u2, uv.v1);
        v[2] = vertex(c2, uv.u1, uv.v2);
        v[3] = v[2];
        v[4] = v[1];
        v[5] = vertex(c3, uv.u2, uv.v2);
        int count = 6;
        renderer.PushScreenTriangles(v, count);
    }
}

} // namespace kx::graphics
