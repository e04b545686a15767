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

float Random() { return misc::BackgroundSoundsRandom(); }

float Range(float a, float b) { return Random() * (b - a) + a; }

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
using Ints = int32_t __attribute__((vector_size(16)));
using Shorts = uint16_t __attribute__((vector_size(8)));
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

Ints Widen(const uint16_t* at) { return __builtin_convertvector(Load<Shorts>(at), Ints); }

// a where the mask is set, b elsewhere.
Floats Select(Ints mask, Floats a, Floats b) { return Floats((Ints(a) & mask) | (Ints(b) & ~mask)); }

} // namespace

Vector<float> CParticleSystem::EmitterOffset() const
{
    const ParticleDeclaration& d = m_declaration;
    const float w = d.emitterSize.X, h = d.emitterSize.Y;
    const bool outline = d.flags & misc::anim::IsOutline;
    Vector<float> o(0, 0);
    if (d.emitterType == misc::anim::EmitterRectangle) {
        if (!outline) {
            o.Y = Random() * h - h / 2;
            o.X = Random() * w - w / 2;
            return o;
        }
        const float s = Random() * (2 * w + 2 * h);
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
            const float a = Random() * FullTurn;
            return {std::cos(a) * w / 2, std::sin(a) * h / 2};
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            const float y = Random() * h - h / 2;
            const float x = Random() * w - w / 2;
            if (x * x / ((w / 2) * (w / 2)) + y * y / ((h / 2) * (h / 2)) <= 1)
                return {x, y};
        }
        const float a = Random() * HalfTurn;
        o.X = std::cos(a) * w / 2;
        const float m = std::fabs(std::sin(a) * h / 2);
        o.Y = m - Random() * 2 * m;
    }
    return o;
}

void CParticleSystem::BirthParticle(Particle& p, int i, int count, float t, const Vector<float>& back)
{
    const ParticleDeclaration& d = m_declaration;
    p.age = ToUint16(t);

    const Vector<float> o = EmitterOffset();
    const float dist = std::sqrt(o.X * o.X + o.Y * o.Y);
    Vector<float> dir = o;
    if (std::fabs(o.X) > 0.0001f || std::fabs(o.Y) > 0.0001f)
        dir = {o.X / dist, o.Y / dist};
    const float beta = d.emitterAngle - m_movementAngle - m_objectAngle;
    const float cb = std::cos(beta), sb = std::sin(beta);
    const Vector<float> turned(dir.X * cb + dir.Y * sb, dir.Y * cb - dir.X * sb);
    Vector<float> base = d.pos;
    if (m_hasPreviousPosition) {
        const float share = float(i) / float(count);
        base = {d.pos.X + back.X * share, d.pos.Y + back.Y * share};
    }
    p.position = {base.X + turned.X * dist, base.Y + turned.Y * dist};
    p.origin = {ToInt16(p.position.X), ToInt16(p.position.Y)};

    p.radialAcc = Range(d.radAccMin, d.radAccMax);
    p.gravity = Range(d.gravMin, d.gravMax);
    p.wind = (d.flags & misc::anim::IsWind) ? Range(d.windMin, d.windMax) : 0.0f;
    p.tangentialAcc = Range(d.tangAccMin, d.tangAccMax);

    const float alpha = d.direction + m_movementAngle + m_objectAngle - d.spread / 2 + Random() * d.spread;
    const float speed = Range(d.startSpeedMin, d.startSpeedMax);
    p.velocity = {std::sin(alpha) * speed, -std::cos(alpha) * speed};

    const float life = Range(d.lifeTimeMin, d.lifeTimeMax);
    p.life = life >= MaxLife ? MaxLife : ToUint16(life);
    const float half = float(p.life) / 2;

    // Alpha first, then red, green and blue, for the base variation and for the start colours alike.
    const graphics::Color* colors[5] = {&d.startColor, &d.midColor, &d.endColor, &d.varColor, &d.baseVarColor};
    const auto channel = [](const graphics::Color& c, int j) {
        return int(j == 0 ? c.a : j == 1 ? c.r : j == 2 ? c.g : c.b);
    };
    float delta[4];
    for (int j = 0; j < 4; ++j)
        delta[j] = Random() * float(channel(*colors[4], j));
    // Stored red, green, blue, alpha.
    static constexpr int StoredIndex[4] = {3, 0, 1, 2};
    for (int j = 0; j < 4; ++j) {
        const int start = channel(*colors[0], j), mid = channel(*colors[1], j), end = channel(*colors[2], j);
        const int variation = channel(*colors[3], j);
        const int high = start + (mid - start) * variation / 255;
        p.startColor[StoredIndex[j]] = ToByte(Range(float(start), float(high)) + delta[j]);
        p.midColor[StoredIndex[j]] = ToByte(float(mid) + delta[j]);
        p.endColor[StoredIndex[j]] = ToByte(float(end) + delta[j]);
    }

    const ParticleDeclaration::Track& s = d.size;
    const float dS = Random() * s.baseVar;
    p.size = Range(s.start, s.start + (s.mid - s.start) * s.var) + dS;
    p.sizeRate1 = ((s.mid + dS) - p.size) / half;
    p.sizeRate2 = (s.end - s.mid) / half;

    const ParticleDeclaration::Track& r = d.spin;
    const float a = m_movementAngle + m_objectAngle;
    const float dP = Random() * r.baseVar;
    p.angle = Range(r.start + a, r.start + a + (r.mid - r.start) * r.var) + dP;
    p.angleRate1 = ((dP + r.mid + a) - p.angle) / half;
    p.angleRate2 = (r.end - r.mid) / half;
    if ((d.flags & misc::anim::IsRandomSpin) && Random() > 0.5f) {
        p.angleRate1 = -p.angleRate1;
        p.angleRate2 = -p.angleRate2;
    }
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
    const Vector<float> back(m_previousPosition.X - d.pos.X, m_previousPosition.Y - d.pos.Y);
    const int limit =
        d.maxLifeParticles < 0 ? 0 : (d.maxLifeParticles > MaxParticles ? MaxParticles : d.maxLifeParticles);
    if (count > 0 && int(m_particles.Size()) < limit)
        m_particles.Resize(uint32_t(limit));
    for (int64_t i = 0; i < count; ++i) {
        const float t = float(i) / float(count) * f;
        // The offsets grow with i: once one is beyond the longest life, all later ones are too.
        if (t > d.lifeTimeMax)
            break;
        if (m_liveCount >= limit || m_liveCount >= m_particles.Size())
            break;
        Particle p;
        BirthParticle(p, int(i), int(count), t, back);
        if (p.radialAcc != 0 || p.tangentialAcc != 0)
            m_accelerated = true;
        m_particles.Set(m_liveCount++, p);
    }
}

void CParticleSystem::UpdateParticles(uint32_t dt)
{
    // Ages first: a particle past its life takes the last one's place, and is aged in its turn. Each particle moves
    // on its own, so moving the survivors afterwards gives what moving each right after its ageing would. Eight
    // particles are aged at once while none of them dies (ages wrap at 16 bits as one at a time).
    Columns& c = m_particles;
    uint32_t n = m_liveCount;
    const auto d16 = uint16_t(dt);
    const EightShorts step = {d16, d16, d16, d16, d16, d16, d16, d16};
    uint16_t* const ages = c.age;
    const uint16_t* const lives = c.life;
    for (uint32_t i = 0; i < n;) {
        if (i + 8 <= n) {
            const EightShorts aged = Load<EightShorts>(ages + i) + step;
            const TwoWords dead = TwoWords(aged > Load<EightShorts>(lives + i));
            if ((dead[0] | dead[1]) == 0) {
                Store(ages + i, aged);
                i += 8;
                continue;
            }
        }
        const uint16_t age = uint16_t(ages[i] + dt);
        if (age > lives[i]) {
            --n;
            c.Move(n, i);
            continue;
        }
        ages[i] = age;
        ++i;
    }
    m_liveCount = uint16_t(n);
    if (m_accelerated || (m_declaration.flags & (misc::anim::IsWind | misc::anim::IsGravityBySize)))
        MoveAccelerated(dt);
    else
        MovePlain(dt);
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
        if (c.age[i] < c.life[i] / 2u) {
            c.angle[i] += c.angleRate1[i] * f;
            c.size[i] += c.sizeRate1[i] * f;
        } else {
            c.angle[i] += c.angleRate2[i] * f;
            c.size[i] += c.sizeRate2[i] * f;
        }
        const Vector<float> centre =
            (flags & misc::anim::IsEmitterCentred) ? d.pos : Vector<float>(float(c.originX[i]), float(c.originY[i]));
        Vector<float> r(c.x[i] - centre.X, c.y[i] - centre.Y);
        if (std::fabs(r.X) > 0.0001f || std::fabs(r.Y) > 0.0001f) {
            const float length = std::sqrt(r.X * r.X + r.Y * r.Y);
            r = {r.X / length, r.Y / length};
        }
        const float radial = c.radialAcc[i], tangential = c.tangentialAcc[i], size = c.size[i], wind = c.wind[i];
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
        c.vx[i] += acc.X * s;
        c.vy[i] += acc.Y * s;
        if (!(flags & misc::anim::IsGravityBySize))
            c.vy[i] += c.gravity[i] * s;
        else if (size > 0.00001f)
            c.vy[i] += (flags & misc::anim::IsGravityDivBySize) ? c.gravity[i] * s / size : size * c.gravity[i] * s;
        c.x[i] += c.vx[i] * s;
        c.y[i] += c.vy[i] * s;
    }
}

// No particle has a radial or tangential acceleration (their sum adds nothing whatever the direction from the
// centre), and there is no wind and no weight by size: the rates of the half of the life, gravity and velocity.
// Four at a time up to a multiple of four: the columns have room for it, and what the last group computes past the
// live particles is never read (a particle born there gets all its values anew).
void CParticleSystem::MovePlain(uint32_t dt)
{
    Columns& c = m_particles;
    const float f = float(dt);
    const float s = f / 1000;
    const Floats fv = {f, f, f, f}, sv = {s, s, s, s};
    const uint32_t n = (uint32_t(m_liveCount) + 3) & ~3u;
    // Local copies: the compiler need not reload them after every store.
    const uint16_t* __restrict age = c.age;
    const uint16_t* __restrict life = c.life;
    float* __restrict angle = c.angle;
    const float* __restrict angleRate1 = c.angleRate1;
    const float* __restrict angleRate2 = c.angleRate2;
    float* __restrict size = c.size;
    const float* __restrict sizeRate1 = c.sizeRate1;
    const float* __restrict sizeRate2 = c.sizeRate2;
    const float* __restrict gravity = c.gravity;
    float* __restrict x = c.x;
    float* __restrict y = c.y;
    const float* __restrict vx = c.vx;
    float* __restrict vy = c.vy;
    for (uint32_t i = 0; i < n; i += 4) {
        const Ints firstHalf = Widen(age + i) < (Widen(life + i) >> 1);
        Store(angle + i, Load<Floats>(angle + i) +
                             Select(firstHalf, Load<Floats>(angleRate1 + i), Load<Floats>(angleRate2 + i)) * fv);
        Store(size + i, Load<Floats>(size + i) +
                            Select(firstHalf, Load<Floats>(sizeRate1 + i), Load<Floats>(sizeRate2 + i)) * fv);
        const Floats v = Load<Floats>(vy + i) + Load<Floats>(gravity + i) * sv;
        Store(vy + i, v);
        Store(x + i, Load<Floats>(x + i) + Load<Floats>(vx + i) * sv);
        Store(y + i, Load<Floats>(y + i) + v * sv);
    }
}

} // namespace kx::graphics
