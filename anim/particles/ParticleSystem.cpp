/*
 * Simulates one particle effect and draws it as textured quads. LoadById copies a declaration and
 * works out how many particles may live at once; Update takes the frame's time from the timer and
 * hands it to Step, which updates the particles and then emits new ones. Columns keeps the
 * particle fields in parallel arrays, with those in Group laid out in blocks of Lanes, and Render
 * draws the first m_liveCount entries. The system owns its timer: a copy gets a duplicate, and the
 * destructor destroys it.
 */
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

} // namespace

CParticleSystem::Columns::Columns(const Columns& other) { *this = other; }

CParticleSystem::Columns& CParticleSystem::Columns::operator=(const Columns& other)
{
    // Without this test, self-assignment would empty the source before it is read.
    if (this == &other)
        return *this;
    *this = Columns{};
    // The copy is made particle by particle into fresh arrays, because the public pointers groups,
    // motion and colors refer to storage that belongs to one object.
    Resize(other.m_size);
    for (uint32_t i = 0; i < other.m_size; ++i)
        Set(i, other.Get(i));
    return *this;
}

void CParticleSystem::Columns::Place(uint32_t capacity)
{
    // The old arrays live on in this local until their particles are copied over. Pointers or
    // references into them are invalid once the function returns.
    Columns old = std::move(*this);
    // The capacity must be a multiple of Lanes, or the division would leave the last particles
    // without a group.
    m_groups.reset(new Group[capacity / Lanes]());
    m_motion.reset(new Motion[capacity]());
    m_colors.reset(new Colors[capacity]());
    groups = m_groups.get();
    motion = m_motion.get();
    colors = m_colors.get();
    m_capacity = capacity;
    m_size = 0;
    for (uint32_t i = 0; i < old.m_size; ++i)
        Set(i, old.Get(i));
    m_size = old.m_size;
}

void CParticleSystem::Columns::Resize(uint32_t n)
{
    // Rounds up to a whole group, which works with this mask because Lanes is a power of two; with
    // 8 lanes, 10 particles would get room for 16. Shrinking keeps the storage and changes only
    // the size.
    if (n > m_capacity)
        Place((n + Lanes - 1) & ~(Lanes - 1));
    // Particles past the old size start as zero, as a grown array of particles does.
    for (uint32_t i = m_size; i < n; ++i)
        Set(i, Particle{});
    m_size = n;
}

void CParticleSystem::Columns::Set(uint32_t i, const Particle& p)
{
    Group& g = GroupOf(i);
    const uint32_t k = i % Lanes;
    g.angle[k] = p.angle;
    g.size[k] = p.size;
    g.gravity[k] = p.gravity;
    g.x[k] = p.position.X;
    g.y[k] = p.position.Y;
    g.vx[k] = p.velocity.X;
    g.vy[k] = p.velocity.Y;
    g.life[k] = p.life;
    motion[i] = {p.angleRate1, p.angleRate2,    p.sizeRate1, p.sizeRate2, p.wind,
                 p.radialAcc,  p.tangentialAcc, p.origin.X,  p.origin.Y};
    Colors& c = colors[i];
    std::memcpy(&c.start, p.startColor, 4);
    std::memcpy(&c.mid, p.midColor, 4);
    std::memcpy(&c.end, p.endColor, 4);
    // Comes last, because SetAge chooses the current rates from the life and the motion entry
    // stored above.
    SetAge(i, p.age);
}

void CParticleSystem::Columns::SetAge(uint32_t i, uint16_t age)
{
    Group& g = GroupOf(i);
    const uint32_t k = i % Lanes;
    g.age[k] = age;
    const Motion& m = motion[i];
    // With a life of 1000 ms, age 499 uses the first rates and age 500 the second. A life of 0 or
    // 1 has no first half and uses the second rates from the start. The chosen rates are stored
    // next to the age, so they must be refreshed when the age crosses the middle.
    const bool firstHalf = age < g.life[k] / 2u;
    g.angleRate[k] = firstHalf ? m.angleRate1 : m.angleRate2;
    g.sizeRate[k] = firstHalf ? m.sizeRate1 : m.sizeRate2;
}

CParticleSystem::Particle CParticleSystem::Columns::Get(uint32_t i) const
{
    const Group& g = GroupOf(i);
    const uint32_t k = i % Lanes;
    const Motion& m = motion[i];
    // The inverse of Set. The current angle and size rates are left out, as Set derives them again
    // from age and life.
    Particle p{};
    p.angle = g.angle[k];
    p.angleRate1 = m.angleRate1;
    p.angleRate2 = m.angleRate2;
    p.size = g.size[k];
    p.sizeRate1 = m.sizeRate1;
    p.sizeRate2 = m.sizeRate2;
    p.gravity = g.gravity[k];
    p.wind = m.wind;
    p.radialAcc = m.radialAcc;
    p.tangentialAcc = m.tangentialAcc;
    p.life = g.life[k];
    p.age = g.age[k];
    std::memcpy(p.startColor, &colors[i].start, 4);
    std::memcpy(p.midColor, &colors[i].mid, 4);
    std::memcpy(p.endColor, &colors[i].end, 4);
    p.position = {g.x[k], g.y[k]};
    p.velocity = {g.vx[k], g.vy[k]};
    p.origin = {m.originX, m.originY};
    return p;
}

void CParticleSystem::Columns::Move(uint32_t from, uint32_t to)
{
    const Group& a = GroupOf(from);
    Group& b = GroupOf(to);
    const uint32_t j = from % Lanes, k = to % Lanes;
    // The current rates are copied along with the rest, so no SetAge is needed. A column added to
    // Group has to be added here as well as in Set and Get.
    for (auto column : {&Group::x, &Group::y, &Group::vx, &Group::vy, &Group::angle, &Group::size, &Group::angleRate,
                        &Group::sizeRate, &Group::gravity})
        (b.*column)[k] = (a.*column)[j];
    b.age[k] = a.age[j];
    b.life[k] = a.life[j];
    motion[to] = motion[from];
    colors[to] = colors[from];
}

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
    // The system takes over the new timer and destroys the old one, unless both are the same. With
    // null, Update and FastForward do nothing.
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
    // A copy, so later changes to emission, flags or position stay with this system. An empty or
    // unknown id returns before this and leaves the current effect in place.
    m_declaration = *found;
    m_hasPreviousPosition = false;
    SetWindDirection(m_declaration.windDirection);
    if (!m_declaration.textureId.empty() && !LoadTexture(m_declaration.textureId))
        KX_LOG(Channel, diag::LogWarning, "texture not found: %s", m_declaration.textureId.c_str());

    const uint32_t flags = m_declaration.flags;
    // Stands for the seconds of emission that can be alive together, plus half as much again. A
    // continuous effect with a longest life of 2000 ms gets 3, so an emission of 40 allows 120
    // particles. If it is not continuous and the system lives 500 ms, the factor is 0.75 and the
    // limit 30. For a burst the emission itself is the count.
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
        // Marks that the declared maximum rules, so SetEmission will not raise it. With 120 wanted
        // and 100 declared, the limit is 100.
        m_limitFactor = -1;
    }
    // A negative count, whether from the -1 above or from the declaration, also becomes
    // MaxParticles.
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
    // Reached only when the texture exists, so a failed load keeps the previous texture and its
    // id.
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
    // The particle storage is kept; entries at or past the live count are not drawn.
    m_liveCount = 0;
}

void CParticleSystem::Update()
{
    if (core::CTimer* timer = Timer())
        Step(timer->GetFrameDelta());
}

void CParticleSystem::Step(uint32_t dt)
{
    // Updating comes before emitting, so UpdateParticles first sees the particles born in this
    // step at the next one.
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
    // A total of 50 with steps of 20 runs 20, 20 and 10. The strict comparison leaves the last
    // step for the call after the loop, so a total of 40 runs 20 and 20 and never ends with a step
    // of 0.
    while (total > t + step) {
        t += step;
        // The timer moves along with each step, so that a step sees the time it simulates.
        timer->SetTime(base + t);
        Step(step);
    }
    timer->SetTime(base + total);
    Step(total - t);
}

bool CParticleSystem::IsDead() const
{
    // Burst is tested first and wins over continuous. A burst without live particles counts as
    // dead even before its first step after Reset.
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
    // Written as a negated test so that NaN is also turned into 0.
    if (!(emission > 0)) {
        m_declaration.emission = 0;
        return;
    }
    if (m_limitFactor > 0) {
        const double n = double(m_limitFactor) * emission;
        // The maximum is raised but not lowered here: with a factor of 3 and a maximum of 150, an
        // emission of 80 raises it to 240, and going back to 40 leaves it there.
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
    // A move of 2.7 shifts the centres by 2 and one of 0.4 not at all. NaN and moves of 65536 or
    // more give 0, which keeps the conversion to int defined.
    const int dx = whole(d.X), dy = whole(d.Y);
    const bool carry = m_declaration.flags & misc::anim::IsMoveWithEmitter;
    Columns& c = m_particles;
    for (uint32_t i = 0; i < c.Size(); ++i) {
        c.motion[i].originX = int16_t(c.motion[i].originX + dx);
        c.motion[i].originY = int16_t(c.motion[i].originY + dy);
        // Carried particles move by the exact distance, fractions included, unlike the centres
        // above.
        if (carry) {
            Columns::Group& g = c.GroupOf(i);
            g.x[i % Columns::Lanes] += d.X;
            g.y[i % Columns::Lanes] += d.Y;
        }
    }
    m_movementAngle = 0;
    if ((m_declaration.flags & misc::anim::IsOrientToMove) && (std::fabs(d.X) > 0.0001f || std::fabs(d.Y) > 0.0001f)) {
        const float length = std::sqrt(d.X * d.X + d.Y * d.Y);
        // The angle is measured from the positive y axis: a move along +y gives 0, along +x minus
        // a quarter turn, along -x plus a quarter turn. The clamp keeps a rounding error from
        // taking the cosine outside the range of acos, which would give NaN.
        m_movementAngle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.Y / length)));
        if (d.X > 0)
            m_movementAngle = -m_movementAngle;
    }
    // The first move after a load has no earlier position, so previous and current become equal
    // and no jump is recorded. Afterwards the old position must be saved before it is overwritten
    // below.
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
    // The largest multiple of 6 that fits the array; a maximum of 100 would give 96. As queued
    // grows by 6, it meets this value exactly and a quad never runs past the end.
    const int pushAt = uncut ? CRenderer::kMaxScreenVertices - CRenderer::kMaxScreenVertices % 6 : 6;
    platform::ScreenVertex v[CRenderer::kMaxScreenVertices];
    int queued = 0;
    const Columns& P = m_particles;
    for (uint32_t i = 0; i < m_liveCount; ++i) {
        const Columns::Group& g = P.GroupOf(i);
        const uint32_t lane = i % Columns::Lanes;
        const float size = g.size[lane];
        // Skips particles too small to matter, and NaN sizes as well, because the test is negated.
        if (!(size >= 0.1f))
            continue;
        if (statistics) {
            CParticleStatistics& stats = CParticleStatistics::Instance();
            // Fill grows with the square of the size, while source does not depend on it: a 32 by
            // 32 texture at size 2 and scale 1 adds 4096 and 1024.
            stats.AddFillArea(m_declaration.id, (tw * m_scale.X * size) * (th * m_scale.Y * size), 1);
            stats.AddSourceArea(m_declaration.id, tw * th, 1);
        }
        const uint16_t age = g.age[lane], life = g.life[lane];
        UVRect uv = still;
        if (animated) {
            // The frame follows the particle's own age, so each one plays the animation from its
            // birth. A negative frame falls back to the still rectangle.
            const int frame = m_texture->GetFrameByTime(age);
            if (frame >= 0)
                uv = m_texture->GetFrameSurfaceRect(unsigned(frame));
        }

        // Colour between start and mid in the first half of the life, mid and end in the second. A life of 0 or
        // 1 ms has no halves: it shows the end colour.
        const uint32_t h = life / 2u;
        const Columns::Colors& colors = P.colors[i];
        const uint32_t *from = &colors.mid, *to = &colors.end;
        float t = 1;
        if (h > 0) {
            // With a life of 1000, age 250 lies halfway from start to mid and age 750 halfway from
            // mid to end.
            if (age < h) {
                from = &colors.start;
                to = &colors.mid;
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
            // Converted through a wide integer, since a float outside the range of uint8_t has no
            // defined direct conversion; NaN and huge values become 0.
            channel[j] = uint8_t(std::isfinite(value) && std::fabs(value) < 1e9f ? int64_t(value) : 0);
        }
        // Alpha goes into the top byte, then red, green and blue: 255, 128, 0 with alpha 255 gives
        // 0xFFFF8000.
        const uint32_t packed =
            uint32_t(channel[3]) << 24 | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | channel[2];

        // The corners turned about the particle's centre, then placed by the screen matrix.
        const float px = g.x[lane], py = g.y[lane];
        const float ex = hw * size, ey = hh * size;
        misc::Vector<float> corner[4] = {
            {px - ex, py - ey}, {px + ex, py - ey}, {px - ex, py + ey}, {px + ex, py + ey}};
        const float angle = g.angle[lane];
        // Smaller angles are drawn unturned, which saves the sine and cosine.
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
        // Two triangles, 0-1-2 and 2-1-3, share the edge between corners 1 and 2, whose finished
        // vertices are copied rather than transformed again.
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
    // Pushes the last, partly filled batch. With a clip region each quad has already gone out on
    // its own and nothing is left here.
    if (queued > 0)
        renderer.PushScreenTriangles(v, queued);
}

} // namespace kx::graphics
