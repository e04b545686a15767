// Emission and motion of the particle system. The random draws happen in a fixed order per particle: saved effects
// and tests depend on which draw feeds which value, so the order must not change.

#include "anim/particles/ParticleSystem.h"

#include "core/misc/Random.h"

#include <cmath>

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
    if (count > 0 && int(m_particles.size()) < limit)
        m_particles.resize(size_t(limit));
    for (int64_t i = 0; i < count; ++i) {
        const float t = float(i) / float(count) * f;
        // The offsets grow with i: once one is beyond the longest life, all later ones are too.
        if (t > d.lifeTimeMax)
            break;
        if (m_liveCount >= limit || m_liveCount >= m_particles.size())
            break;
        BirthParticle(m_particles[m_liveCount++], int(i), int(count), t, back);
    }
}

void CParticleSystem::UpdateParticles(uint32_t dt)
{
    const ParticleDeclaration& d = m_declaration;
    const float f = float(dt);
    const float s = f / 1000;
    const uint32_t flags = d.flags;
    uint32_t i = 0;
    while (i < m_liveCount) {
        Particle& p = m_particles[i];
        p.age = uint16_t(p.age + dt);
        if (p.age > p.life) {
            --m_liveCount;
            p = m_particles[m_liveCount];
            continue;
        }
        if (p.age < p.life / 2u) {
            p.angle += p.angleRate1 * f;
            p.size += p.sizeRate1 * f;
        } else {
            p.angle += p.angleRate2 * f;
            p.size += p.sizeRate2 * f;
        }
        const Vector<float> centre =
            (flags & misc::anim::IsEmitterCentred) ? d.pos : Vector<float>(float(p.origin.X), float(p.origin.Y));
        Vector<float> r(p.position.X - centre.X, p.position.Y - centre.Y);
        if (std::fabs(r.X) > 0.0001f || std::fabs(r.Y) > 0.0001f) {
            const float length = std::sqrt(r.X * r.X + r.Y * r.Y);
            r = {r.X / length, r.Y / length};
        }
        Vector<float> acc(r.X * p.radialAcc - r.Y * p.tangentialAcc, r.Y * p.radialAcc + r.X * p.tangentialAcc);
        if (flags & misc::anim::IsWind) {
            float strength = p.wind;
            bool apply = true;
            if (flags & misc::anim::IsWindBySize) {
                apply = p.size > 0.00001f;
                strength = (flags & misc::anim::IsWindDivBySize) ? p.wind / p.size : p.size * p.wind;
            }
            if (apply) {
                acc.X += d.wind.X * strength;
                acc.Y += d.wind.Y * strength;
            }
        }
        p.velocity.X += acc.X * s;
        p.velocity.Y += acc.Y * s;
        if (!(flags & misc::anim::IsGravityBySize))
            p.velocity.Y += p.gravity * s;
        else if (p.size > 0.00001f)
            p.velocity.Y += (flags & misc::anim::IsGravityDivBySize) ? p.gravity * s / p.size : p.size * p.gravity * s;
        p.position.X += p.velocity.X * s;
        p.position.Y += p.velocity.Y * s;
        ++i;
    }
    m_elapsed += dt;
    if (m_liveCount == 0)
        m_particles.clear();
}

} // namespace kx::graphics
