#pragma once
// One particle effect as declared: the 384-byte record of the particle image, which is also its layout in
// "properties/particles.bindump", so field order and widths must not change.

#include "core/misc/Color.h"
#include "core/misc/Vector.h"
#include "core/text/String.h"

#include <cstddef>
#include <cstdint>

namespace kx::misc::anim {

using ParticleId = kx::String<char, 88>;

inline constexpr uint32_t ParticleImageMagic = 0x01524150; // "PAR" and revision 1
inline constexpr int ParticleImageRevision = 1;
inline constexpr uint32_t ParticleRecordSize = 384;

enum ParticleFlags : uint32_t {
    IsAdditive = 0x200,
    IsContinuous = 0x800,
    IsBurst = 0x1000,
    IsOrientToMove = 0x2000,
    IsStopEmit = 0x8000,
    IsRandomSpin = 0x20000,
    IsGravityBySize = 0x40000,
    IsGravityDivBySize = 0x80000,
    IsWind = 0x100000,
    IsWindBySize = 0x200000,
    IsWindDivBySize = 0x400000,
    IsMoveWithEmitter = 0x800000,
    IsOutline = 0x1000000,
    IsEmitterCentred = 0x2000000,
};

enum EmitterTypes : int32_t { EmitterRectangle = 0, EmitterEllipse = 1 };

struct ParticleDeclaration {
    // A value over a particle's life: start, value at half life, end, the spread of the start value towards mid,
    // and a random amount added to all three.
    struct Track {
        float start = 0, mid = 0, end = 0, var = 0, baseVar = 0;
        Track() = default;
        Track(float s, float m, float e, float v, float b) : start(s), mid(m), end(e), var(v), baseVar(b) {}
    };

    ParticleId id;
    Vector<float> pos{0, 0};
    float direction = 0;
    float spread = 0;
    float startSpeedMax = 0;
    float startSpeedMin = 0;
    float radAccMax = 0;
    float radAccMin = 0;
    float tangAccMax = 0;
    float tangAccMin = 0;
    float gravMax = 0;
    float gravMin = 0;
    float windMax = 0;
    float windMin = 0;
    float lifeTimeMax = 0;
    float lifeTimeMin = 0;
    int32_t maxLifeParticles = 0;
    float emission = 0;
    float reserved = 0.0001f;
    float systemLifeTime = 0;
    uint32_t flags = 0;
    float windDirection = 0;
    int32_t emitterType = 0;
    Vector<float> emitterSize{0, 0};
    float emitterAngle = 0;
    Track spin;
    Track size;
    graphics::Color startColor;
    graphics::Color midColor;
    graphics::Color endColor;
    graphics::Color varColor;
    graphics::Color baseVarColor;
    Vector<float> wind{0, 0};
    ParticleId textureId;
};

static_assert(sizeof(ParticleDeclaration::Track) == 20);
static_assert(sizeof(ParticleDeclaration) == ParticleRecordSize);
static_assert(offsetof(ParticleDeclaration, pos) == 96 && offsetof(ParticleDeclaration, maxLifeParticles) == 160 &&
              offsetof(ParticleDeclaration, emitterType) == 184 && offsetof(ParticleDeclaration, spin) == 200 &&
              offsetof(ParticleDeclaration, startColor) == 240 && offsetof(ParticleDeclaration, wind) == 280 &&
              offsetof(ParticleDeclaration, textureId) == 288);

} // namespace kx::misc::anim
