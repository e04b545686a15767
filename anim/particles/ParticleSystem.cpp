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

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx::graphics {

namespace {

constexpr const char* Channel = "particle";

// Word columns of the block, then the 16-bit ones two to a word.
constexpr uint32_t WordColumns = 17, ShortColumns = 4;

} // namespace

CParticleSystem::Columns::Columns(const Columns& other) { *this = other; }

CParticleSystem::Columns& CParticleSystem::Columns::operator=(const Columns& other)
{
    if (this == &other)
        return *this;
    m_block.reset();
    m_capacity = 0;
    m_size = 0;
    Resize(other.m_size);
    for (uint32_t i = 0; i < other.m_size; ++i)
        Set(i, other.Get(i));
    return *this;
}

void CParticleSystem::Columns::Place(uint32_t capacity)
{
    const size_t words = size_t(capacity) * (WordColumns + ShortColumns / 2);
    std::unique_ptr<uint32_t[]> block(new uint32_t[words]());
    uint32_t* at = block.get();
    const auto words32 = [&](uint32_t columns) {
        uint32_t* column = at;
        at += size_t(capacity) * columns;
        return column;
    };
    Columns old = std::move(*this);
    angle = reinterpret_cast<float*>(words32(1));
    angleRate1 = reinterpret_cast<float*>(words32(1));
    angleRate2 = reinterpret_cast<float*>(words32(1));
    size = reinterpret_cast<float*>(words32(1));
    sizeRate1 = reinterpret_cast<float*>(words32(1));
    sizeRate2 = reinterpret_cast<float*>(words32(1));
    gravity = reinterpret_cast<float*>(words32(1));
    wind = reinterpret_cast<float*>(words32(1));
    radialAcc = reinterpret_cast<float*>(words32(1));
    tangentialAcc = reinterpret_cast<float*>(words32(1));
    x = reinterpret_cast<float*>(words32(1));
    y = reinterpret_cast<float*>(words32(1));
    vx = reinterpret_cast<float*>(words32(1));
    vy = reinterpret_cast<float*>(words32(1));
    startColor = words32(1);
    midColor = words32(1);
    endColor = words32(1);
    auto* shorts = reinterpret_cast<uint16_t*>(at);
    life = shorts;
    age = shorts + capacity;
    originX = reinterpret_cast<int16_t*>(shorts + 2 * size_t(capacity));
    originY = reinterpret_cast<int16_t*>(shorts + 3 * size_t(capacity));
    m_block = std::move(block);
    m_capacity = capacity;
    m_size = 0;
    for (uint32_t i = 0; i < old.m_size; ++i)
        Set(i, old.Get(i));
    m_size = old.m_size;
}

void CParticleSystem::Columns::Resize(uint32_t n)
{
    if (n > m_capacity)
        Place((n + 7) & ~7u);
    // Particles past the old size start as zero, as a grown array of particles does.
    for (uint32_t i = m_size; i < n; ++i)
        Set(i, Particle{});
    m_size = n;
}

void CParticleSystem::Columns::Set(uint32_t i, const Particle& p)
{
    angle[i] = p.angle;
    angleRate1[i] = p.angleRate1;
    angleRate2[i] = p.angleRate2;
    size[i] = p.size;
    sizeRate1[i] = p.sizeRate1;
    sizeRate2[i] = p.sizeRate2;
    gravity[i] = p.gravity;
    wind[i] = p.wind;
    radialAcc[i] = p.radialAcc;
    tangentialAcc[i] = p.tangentialAcc;
    life[i] = p.life;
    age[i] = p.age;
    std::memcpy(&startColor[i], p.startColor, 4);
    std::memcpy(&midColor[i], p.midColor, 4);
    std::memcpy(&endColor[i], p.endColor, 4);
    x[i] = p.position.X;
    y[i] = p.position.Y;
    vx[i] = p.velocity.X;
    vy[i] = p.velocity.Y;
    originX[i] = p.origin.X;
    originY[i] = p.origin.Y;
}

CParticleSystem::Particle CParticleSystem::Columns::Get(uint32_t i) const
{
    Particle p{};
    p.angle = angle[i];
    p.angleRate1 = angleRate1[i];
    p.angleRate2 = angleRate2[i];
    p.size = size[i];
    p.sizeRate1 = sizeRate1[i];
    p.sizeRate2 = sizeRate2[i];
    p.gravity = gravity[i];
    p.wind = wind[i];
    p.radialAcc = radialAcc[i];
    p.tangentialAcc = tangentialAcc[i];
    p.life = life[i];
    p.age = age[i];
    std::memcpy(p.startColor, &startColor[i], 4);
    std::memcpy(p.midColor, &midColor[i], 4);
    std::memcpy(p.endColor, &endColor[i], 4);
    p.position = {x[i], y[i]};
    p.velocity = {vx[i], vy[i]};
    p.origin = {originX[i], originY[i]};
    return p;
}

void CParticleSystem::Columns::Move(uint32_t from, uint32_t to) { Set(to, Get(from)); }

CParticleSystem::CParticleSystem(core::CTimer* timer) : m_timer(timer) { m_previousPosition = m_declaration.pos; }

CParticleSystem::CParticleSystem(const CParticleSystem& other)
    : CLiveObject(other), m_particles(other.m_particles), m_declaration(other.m_declaration),
      m_timer(other.Timer() ? other.Timer()->Duplicate() : nullptr), m_texture(other.m_texture),
      m_movementAngle(other.m_movementAngle), m_elapsed(other.m_elapsed), m_previousPosition(other.m_previousPosition),
      m_limitFactor(other.m_limitFactor), m_accumulator(other.m_accumulator), m_objectAngle(other.m_objectAngle),
      m_scale(other.m_scale), m_burstPending(other.m_burstPending), m_hasPreviousPosition(other.m_hasPreviousPosition),
      m_accelerated(other.m_accelerated), m_liveCount(other.m_liveCount)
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
    Columns& c = m_particles;
    for (uint32_t i = 0; i < c.Size(); ++i) {
        c.originX[i] = int16_t(c.originX[i] + dx);
        c.originY[i] = int16_t(c.originY[i] + dy);
        if (carry) {
            c.x[i] += d.X;
            c.y[i] += d.Y;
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

    // Without a clip region nothing is cut, so the quads of several particles go to the batcher in one push; with
    // one, each quad is cut on its own, as what is left of a push must fit the array.
    const bool uncut = !renderer.HasClipRegion();
    const int pushAt = uncut ? CRenderer::kMaxScreenVertices - CRenderer::kMaxScreenVertices % 6 : 6;
    platform::ScreenVertex v[CRenderer::kMaxScreenVertices];
    int queued = 0;
    const Columns& P = m_particles;
    for (uint32_t i = 0; i < m_liveCount; ++i) {
        const float size = P.size[i];
        if (!(size >= 0.1f))
            continue;
        if (statistics) {
            CParticleStatistics& stats = CParticleStatistics::Instance();
            stats.AddFillArea(m_declaration.id, (tw * m_scale.X * size) * (th * m_scale.Y * size), 1);
            stats.AddSourceArea(m_declaration.id, tw * th, 1);
        }
        const uint16_t age = P.age[i], life = P.life[i];
        UVRect uv = still;
        if (animated) {
            const int frame = m_texture->GetFrameByTime(age);
            if (frame >= 0)
                uv = m_texture->GetFrameSurfaceRect(unsigned(frame));
        }

        // Colour between start and mid in the first half of the life, mid and end in the second. A life of 0 or
        // 1 ms has no halves: it shows the end colour.
        const uint32_t h = life / 2u;
        const uint32_t *from = &P.midColor[i], *to = &P.endColor[i];
        float t = 1;
        if (h > 0) {
            if (age < h) {
                from = &P.startColor[i];
                to = &P.midColor[i];
                t = float(age) / float(h);
            } else {
                t = float(age - h) / float(h);
            }
        }
        uint8_t a[4], b[4], channel[4];
        std::memcpy(a, from, 4);
        std::memcpy(b, to, 4);
        for (int j = 0; j < 4; ++j) {
            const float value = (a[j] + (b[j] - a[j]) * t) * k[j];
            channel[j] = uint8_t(std::isfinite(value) && std::fabs(value) < 1e9f ? int64_t(value) : 0);
        }
        const uint32_t packed =
            uint32_t(channel[3]) << 24 | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | channel[2];

        // The corners turned about the particle's centre, then placed by the screen matrix.
        const float px = P.x[i], py = P.y[i];
        const float ex = hw * size, ey = hh * size;
        misc::Vector<float> corner[4] = {
            {px - ex, py - ey}, {px + ex, py - ey}, {px - ex, py + ey}, {px + ex, py + ey}};
        const float angle = P.angle[i];
        if (std::fabs(angle) > 0.01f) {
            const float cs = std::cos(angle), sn = std::sin(angle);
            for (misc::Vector<float>& q : corner) {
                const float ox = q.X - px, oy = q.Y - py;
                q = {px + ox * cs - oy * sn, py + ox * sn + oy * cs};
            }
        }
        const auto vertex = [&](int n, float u, float w) {
            const misc::Vector<float> q = base.TransformPoint(corner[n]);
            return platform::ScreenVertex{q.X, q.Y, 0.0f, 1.0f, packed, 0u, u, w};
        };
        platform::ScreenVertex* quad = v + queued;
        quad[0] = vertex(0, uv.u1, uv.v1);
        quad[1] = vertex(1, uv.u2, uv.v1);
        quad[2] = vertex(2, uv.u1, uv.v2);
        quad[3] = quad[2];
        quad[4] = quad[1];
        quad[5] = vertex(3, uv.u2, uv.v2);
        queued += 6;
        if (queued == pushAt) {
            renderer.PushScreenTriangles(v, queued);
            queued = 0;
        }
    }
    if (queued > 0)
        renderer.PushScreenTriangles(v, queued);
}

} // namespace kx::graphics
