// Emission and motion of the particle system. The random draws happen in a fixed order per particle: saved effects
// and tests depend on which draw feeds which value, so the order must not change.

#include "anim/particles/ParticleSystem.h"

#include "core/misc/Random.h"

#include <cmath>
#include <cstring>

namespace kx::graphics {

namespace {

using misc::Vector;
using misc::anim::ParticleDeclaration;

// Angles of the emitter shapes use these constants, not pi.
constexpr float HalfTurn = 3.145f;
constexpr float FullTurn = 6.29f;
constexpr uint16_t MaxLife = 65500;

// Truncation toward zero into a narrow integer without the undefined conversions of out-of-range values.
int16_t ToInt16(float v)
{
    if (!(v > -32768.0f))
        return v != v ? 0 : -32768;
    return v < 32767.0f ? int16_t(v) : int16_t(32767);
}

uint16_t ToUint16(float v) { return v > 0 ? (v < 65535.0f ? uint16_t(v) : uint16_t(65535)) : 0; }

uint8_t ToByte(float v) { return v > 255.0f ? 255 : (v > 0 ? uint8_t(v) : 0); }

// Four particles at a time in the plain motion (the compiler's vector extension, plain code where the processor has
// no vector unit): the same operations in the same order as one at a time, so the same results.
using Floats = float __attribute__((vector_size(16)));
using EightShorts = uint16_t __attribute__((vector_size(16)));
using TwoWords = uint64_t __attribute__((vector_size(16)));

template <class V, class T>
V Load(const T* at)
{
    V v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

template <class V, class T>
void Store(T* at, const V& v)
{
    std::memcpy(at, &v, sizeof v);
}

} // namespace

// What the births of one frame share: the shared random sequence drawn on a copy of its seed, handed back once they
// are done, and the turn of the emitter.
struct CParticleSystem::Births {
    uint32_t seed;
    int count;
    Vector<float> back;
    float cb, sb;
    // The declared colours by channel, alpha first, then red, green and blue: the start colour's range (start up
    // to the variation's share of the way to mid), mid, end and the base variation.
    float start[4], high[4], mid[4], end[4], baseVar[4];
};

Vector<float> CParticleSystem::EmitterOffset(uint32_t& seed) const
{
    const auto random = [&seed] { return misc::NextRandom(seed); };
    const ParticleDeclaration& d = m_declaration;
    const float w = d.emitterSize.X, h = d.emitterSize.Y;
    const bool outline = d.flags & misc::anim::IsOutline;
    Vector<float> o(0, 0);
    if (d.emitterType == misc::anim::EmitterRectangle) {
        if (!outline) {
            o.Y = random() * h - h / 2;
            o.X = random() * w - w / 2;
            return o;
        }
        const float s = random() * (2 * w + 2 * h);
        o = {-w / 2, -h / 2};
        if (s < w) {
            o.X += w - s;
        } else if (s < w + h) {
            o.X += w;
            o.Y += (w + h) - s;
        } else if (s < 2 * w + h) {
            o.Y += h;
            o.X += w - ((2 * w + h) - s);
        } else if (s < 2 * w + 2 * h) {
            o.Y += h - ((2 * w + 2 * h) - s);
        }
        return o;
    }
    if (d.emitterType == misc::anim::EmitterEllipse) {
        if (outline) {
            const float a = random() * FullTurn;
            return {std::cos(a) * w / 2, std::sin(a) * h / 2};
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            const float y = random() * h - h / 2;
            const float x = random() * w - w / 2;
            if (x * x / ((w / 2) * (w / 2)) + y * y / ((h / 2) * (h / 2)) <= 1)
                return {x, y};
        }
        const float a = random() * HalfTurn;
        o.X = std::cos(a) * w / 2;
        const float m = std::fabs(std::sin(a) * h / 2);
        o.Y = m - random() * 2 * m;
    }
    return o;
}

void CParticleSystem::BirthParticle(Particle& p, int i, float t, Births& births)
{
    const ParticleDeclaration& d = m_declaration;
    uint32_t& seed = births.seed;
    const auto random = [&seed] { return misc::NextRandom(seed); };
    const auto range = [&seed](float a, float b) { return misc::NextRandom(seed) * (b - a) + a; };
    p.age = ToUint16(t);

    const Vector<float> o = EmitterOffset(seed);
    const float dist = std::sqrt(o.X * o.X + o.Y * o.Y);
    Vector<float> dir = o;
    if (std::fabs(o.X) > 0.0001f || std::fabs(o.Y) > 0.0001f)
        dir = {o.X / dist, o.Y / dist};
    const float cb = births.cb, sb = births.sb;
    const Vector<float> turned(dir.X * cb + dir.Y * sb, dir.Y * cb - dir.X * sb);
    Vector<float> base = d.pos;
    if (m_hasPreviousPosition) {
        const float share = float(i) / float(births.count);
        base = {d.pos.X + births.back.X * share, d.pos.Y + births.back.Y * share};
    }
    p.position = {base.X + turned.X * dist, base.Y + turned.Y * dist};
    p.origin = {ToInt16(p.position.X), ToInt16(p.position.Y)};

    p.radialAcc = range(d.radAccMin, d.radAccMax);
    p.gravity = range(d.gravMin, d.gravMax);
    p.wind = (d.flags & misc::anim::IsWind) ? range(d.windMin, d.windMax) : 0.0f;
    p.tangentialAcc = range(d.tangAccMin, d.tangAccMax);

    const float alpha = d.direction + m_movementAngle + m_objectAngle - d.spread / 2 + random() * d.spread;
    const float speed = range(d.startSpeedMin, d.startSpeedMax);
    p.velocity = {std::sin(alpha) * speed, -std::cos(alpha) * speed};

    const float life = range(d.lifeTimeMin, d.lifeTimeMax);
    p.life = life >= MaxLife ? MaxLife : ToUint16(life);
    const float half = float(p.life) / 2;

    // Alpha first, then red, green and blue, for the base variation and for the start colours alike.
    float delta[4];
    for (int j = 0; j < 4; ++j)
        delta[j] = random() * births.baseVar[j];
    // Stored red, green, blue, alpha.
    static constexpr int StoredIndex[4] = {3, 0, 1, 2};
    for (int j = 0; j < 4; ++j) {
        p.startColor[StoredIndex[j]] = ToByte(range(births.start[j], births.high[j]) + delta[j]);
        p.midColor[StoredIndex[j]] = ToByte(births.mid[j] + delta[j]);
        p.endColor[StoredIndex[j]] = ToByte(births.end[j] + delta[j]);
    }

    const ParticleDeclaration::Track& s = d.size;
    const float dS = random() * s.baseVar;
    p.size = range(s.start, s.start + (s.mid - s.start) * s.var) + dS;
    p.sizeRate1 = ((s.mid + dS) - p.size) / half;
    p.sizeRate2 = (s.end - s.mid) / half;

    const ParticleDeclaration::Track& r = d.spin;
    const float a = m_movementAngle + m_objectAngle;
    const float dP = random() * r.baseVar;
    p.angle = range(r.start + a, r.start + a + (r.mid - r.start) * r.var) + dP;
    p.angleRate1 = ((dP + r.mid + a) - p.angle) / half;
    p.angleRate2 = (r.end - r.mid) / half;
    if ((d.flags & misc::anim::IsRandomSpin) && random() > 0.5f) {
        p.angleRate1 = -p.angleRate1;
        p.angleRate2 = -p.angleRate2;
    }
}

CParticleSystem::Births CParticleSystem::PrepareBirths(int count) const
{
    const ParticleDeclaration& d = m_declaration;
    const float beta = d.emitterAngle - m_movementAngle - m_objectAngle;
    Births b{};
    b.seed = misc::BackgroundSoundsSeed();
    b.count = count;
    b.back = {m_previousPosition.X - d.pos.X, m_previousPosition.Y - d.pos.Y};
    b.cb = std::cos(beta);
    b.sb = std::sin(beta);
    const auto channel = [](const graphics::Color& c, int j) {
        return int(j == 0 ? c.a : j == 1 ? c.r : j == 2 ? c.g : c.b);
    };
    for (int j = 0; j < 4; ++j) {
        const int start = channel(d.startColor, j), mid = channel(d.midColor, j);
        b.start[j] = float(start);
        b.high[j] = float(start + (mid - start) * channel(d.varColor, j) / 255);
        b.mid[j] = float(mid);
        b.end[j] = float(channel(d.endColor, j));
        b.baseVar[j] = float(channel(d.baseVarColor, j));
    }
    return b;
}

void CParticleSystem::Emit(uint32_t dt)
{
    ParticleDeclaration& d = m_declaration;
    if (!(d.flags & misc::anim::IsOrientToMove))
        m_movementAngle = 0;
    const float f = float(dt);
    int64_t count = 0;
    const float e = d.emission;
    // Counts beyond any limit are cut: at most MaxParticles can be born, and the loop below ends at the limit.
    const auto wholeCount = [](double v) { return v > 0 ? (v < 1e9 ? int64_t(v) : int64_t(1e9)) : int64_t(0); };
    if (d.flags & misc::anim::IsBurst) {
        if (m_burstPending) {
            count = wholeCount(e);
            m_burstPending = false;
        }
    } else if ((d.flags & misc::anim::IsContinuous) || float(m_elapsed) < d.systemLifeTime) {
        m_accumulator += f;
        if (!(e > 0) || (d.flags & misc::anim::IsStopEmit)) {
            m_accumulator = 0;
        } else {
            const float interval = 1000 / e;
            count = wholeCount(m_accumulator / interval);
            m_accumulator -= float(count) * interval;
        }
    }
    const int limit =
        d.maxLifeParticles < 0 ? 0 : (d.maxLifeParticles > MaxParticles ? MaxParticles : d.maxLifeParticles);
    if (count > 0 && int(m_particles.Size()) < limit)
        m_particles.Resize(uint32_t(limit));
    Births births{};
    for (int64_t i = 0; i < count; ++i) {
        const float t = float(i) / float(count) * f;
        // The offsets grow with i: once one is beyond the longest life, all later ones are too.
        if (t > d.lifeTimeMax)
            break;
        if (m_liveCount >= limit || m_liveCount >= m_particles.Size())
            break;
        if (i == 0)
            births = PrepareBirths(int(count));
        Particle p;
        BirthParticle(p, int(i), t, births);
        if (p.radialAcc != 0 || p.tangentialAcc != 0)
            m_accelerated = true;
        m_particles.Set(m_liveCount++, p);
    }
    if (births.count > 0)
        misc::SetBackgroundSoundsSeed(births.seed);
}

namespace {

using Group = CParticleSystem::Columns::Group;
constexpr uint32_t Lanes = CParticleSystem::Columns::Lanes;
// Groups fetched ahead of the one being updated: a system's groups are often out of the caches after a frame's
// drawing, and one walk through them alone keeps too few lines on their way.
constexpr uint32_t FetchAhead = 8;

// Ages the eight particles of a group at once, unless one of them dies or crosses its half life.
bool AgeGroup(Group& g, uint16_t dt)
{
    const EightShorts age = Load<EightShorts>(g.age), life = Load<EightShorts>(g.life);
    const EightShorts next = age + dt, half = life >> 1;
    const TwoWords odd = TwoWords((next > life) | ((age < half) ^ (next < half)));
    if ((odd[0] | odd[1]) != 0)
        return false;
    Store(g.age, next);
    return true;
}

// Moves the eight particles of a group with no radial or tangential acceleration (their sum adds nothing whatever the
// direction from the centre), no wind and no weight by size: the rates of the half of the life, gravity and
// velocity. Lanes past the live particles are moved too and never read: a particle born there gets all its values
// anew.
void MoveGroup(Group& g, float f, float s)
{
    for (uint32_t k = 0; k < Lanes; k += 4) {
        Store(g.angle + k, Load<Floats>(g.angle + k) + Load<Floats>(g.angleRate + k) * f);
        Store(g.size + k, Load<Floats>(g.size + k) + Load<Floats>(g.sizeRate + k) * f);
        const Floats vy = Load<Floats>(g.vy + k) + Load<Floats>(g.gravity + k) * s;
        Store(g.vy + k, vy);
        Store(g.x + k, Load<Floats>(g.x + k) + Load<Floats>(g.vx + k) * s);
        Store(g.y + k, Load<Floats>(g.y + k) + vy * s);
    }
}

} // namespace

void CParticleSystem::UpdateParticles(uint32_t dt)
{
    // Ages first: a particle past its life takes the last one's place, and is aged in its turn. Each particle moves
    // on its own, so moving a group right after its ageing gives what moving the survivors afterwards would: a
    // particle that takes a place comes from the end, not yet aged nor moved. A group of eight is aged at once
    // while none of it dies or crosses its half life (ages wrap at 16 bits as one at a time).
    Columns& c = m_particles;
    const bool plain = !m_accelerated && !(m_declaration.flags & (misc::anim::IsWind | misc::anim::IsGravityBySize));
    const float f = float(dt), s = f / 1000;
    uint32_t n = m_liveCount;
    const uint32_t groups = (n + Lanes - 1) / Lanes;
    for (uint32_t first = 0; first < n; first += Lanes) {
        Group& g = c.GroupOf(first);
        if (first / Lanes + FetchAhead < groups) {
            const char* ahead = reinterpret_cast<const char*>(&g + FetchAhead);
            static_assert(sizeof(Group) == 5 * 64);
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(ahead + 64, 1);
            __builtin_prefetch(ahead + 128, 1);
            __builtin_prefetch(ahead + 192, 1);
            __builtin_prefetch(ahead + 256, 1);
        }
        if (first + Lanes > n || !AgeGroup(g, uint16_t(dt))) {
            for (uint32_t i = first; i < n && i < first + Lanes;) {
                const uint32_t k = i % Lanes;
                const uint16_t age = uint16_t(g.age[k] + dt), life = g.life[k];
                if (age > life) {
                    --n;
                    c.Move(n, i);
                    continue;
                }
                if ((g.age[k] < life / 2u) != (age < life / 2u))
                    c.SetAge(i, age);
                else
                    g.age[k] = age;
                ++i;
            }
        }
        if (plain)
            MoveGroup(g, f, s);
    }
    m_liveCount = uint16_t(n);
    if (!plain)
        MoveAccelerated(dt);
    m_elapsed += dt;
    if (m_liveCount == 0) {
        m_particles.Clear();
        m_accelerated = false;
    }
}

void CParticleSystem::MoveAccelerated(uint32_t dt)
{
    const ParticleDeclaration& d = m_declaration;
    const float f = float(dt);
    const float s = f / 1000;
    const uint32_t flags = d.flags;
    Columns& c = m_particles;
    for (uint32_t i = 0; i < m_liveCount; ++i) {
        Columns::Group& g = c.GroupOf(i);
        const uint32_t k = i % Columns::Lanes;
        g.angle[k] += g.angleRate[k] * f;
        g.size[k] += g.sizeRate[k] * f;
        const Columns::Motion& m = c.motion[i];
        const Vector<float> centre =
            (flags & misc::anim::IsEmitterCentred) ? d.pos : Vector<float>(float(m.originX), float(m.originY));
        Vector<float> r(g.x[k] - centre.X, g.y[k] - centre.Y);
        if (std::fabs(r.X) > 0.0001f || std::fabs(r.Y) > 0.0001f) {
            const float length = std::sqrt(r.X * r.X + r.Y * r.Y);
            r = {r.X / length, r.Y / length};
        }
        const float radial = m.radialAcc, tangential = m.tangentialAcc, size = g.size[k], wind = m.wind;
        Vector<float> acc(r.X * radial - r.Y * tangential, r.Y * radial + r.X * tangential);
        if (flags & misc::anim::IsWind) {
            float strength = wind;
            bool apply = true;
            if (flags & misc::anim::IsWindBySize) {
                apply = size > 0.00001f;
                strength = (flags & misc::anim::IsWindDivBySize) ? wind / size : size * wind;
            }
            if (apply) {
                acc.X += d.wind.X * strength;
                acc.Y += d.wind.Y * strength;
            }
        }
        g.vx[k] += acc.X * s;
        g.vy[k] += acc.Y * s;
        if (!(flags & misc::anim::IsGravityBySize))
            g.vy[k] += g.gravity[k] * s;
        else if (size > 0.00001f)
            g.vy[k] += (flags & misc::anim::IsGravityDivBySize) ? g.gravity[k] * s / size : size * g.gravity[k] * s;
        g.x[k] += g.vx[k] * s;
        g.y[k] += g.vy[k] * s;
    }
}

} // namespace kx::graphics
