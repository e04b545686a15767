#pragma once
// One running particle effect: a copy of a particle declaration, the array of its live particles and the timer that
// drives it. It emits and moves particles as its timer advances, can be moved (with its particles, when declared so),
// and draws its particles as tinted, turned, textured quads straight into the device batcher.

#include "anim/particles/ParticleDeclaration.h"
#include "core/lifetime/LivePtr.h"

#include <cstdint>
#include <vector>

namespace kx::core {
class CTimer;
}

namespace kx::graphics {

class CRenderer;
class CTexture;

class CParticleSystem : public misc::CLiveObject {
public:
    using ParticleDeclaration = misc::anim::ParticleDeclaration;
    static constexpr int MaxParticles = 512;
    static constexpr uint32_t IsStopEmit = misc::anim::IsStopEmit;
    static constexpr uint32_t IsContinuous = misc::anim::IsContinuous;

    struct Particle {
        float angle;
        float angleRate1, angleRate2;
        float size;
        float sizeRate1, sizeRate2;
        float gravity;
        float wind;
        float radialAcc;
        float tangentialAcc;
        uint16_t life;
        uint16_t age;
        uint8_t startColor[4]; // red, green, blue, alpha
        uint8_t midColor[4];
        uint8_t endColor[4];
        misc::Vector<float> position;
        misc::Vector<float> velocity;
        misc::Vector<int16_t> origin;
    };

    // Takes ownership of the timer (may be null: then Update, FastForward and Reset's rewind do nothing). A timer
    // removed from its manager by other hands counts as none from then on.
    explicit CParticleSystem(core::CTimer* timer);
    // The copy runs on a duplicate of the source's timer.
    CParticleSystem(const CParticleSystem& other);
    CParticleSystem& operator=(const CParticleSystem&) = delete;
    ~CParticleSystem();

    bool LoadById(const misc::anim::ParticleId& id);
    bool LoadTexture(const misc::anim::ParticleId& textureId);
    void Reset();
    void Update();
    void Step(uint32_t dt);
    void FastForward(uint32_t total, uint32_t step);
    bool IsDead() const;
    void Pause(bool pause);
    bool IsPaused() const;
    void SetTimer(core::CTimer* timer);
    core::CTimer* GetTimer() const { return Timer(); }
    void SetLocation(float x, float y) { SetLocation(misc::Vector<float>(x, y)); }
    void SetLocation(const misc::Vector<float>& p);
    void DropOldPos() { m_hasPreviousPosition = false; }
    uint32_t GetFlags() const { return m_declaration.flags; }
    void SetFlags(uint32_t flags) { m_declaration.flags = flags; }
    float GetEmission() const { return m_declaration.emission; }
    void SetEmission(float emission);
    misc::Vector<float> GetEmiterSize() const { return m_declaration.emitterSize; }
    void SetEmiterSize(const misc::Vector<float>& size) { m_declaration.emitterSize = size; }
    void SetEmiterSize(float w, float h) { m_declaration.emitterSize = {w, h}; }
    uint32_t GetLifeParticlesCount() const { return m_liveCount; }
    void SetLimit(int limit) { m_declaration.maxLifeParticles = limit < 0 ? 0 : limit; }
    int GetLimit() const { return m_declaration.maxLifeParticles; }
    void SetWindDirection(float angle);
    void SetMovementAngle(float angle) { m_movementAngle = angle; }
    void SetObjectAngle(float angle) { m_objectAngle = angle; }
    void SetScale(const misc::Vector<float>& scale) { m_scale = scale; }
    misc::Vector<float> GetPosition() const { return m_declaration.pos; }
    const misc::anim::ParticleId& GetId() const { return m_declaration.id; }
    const misc::anim::ParticleId& GetTextureId() const { return m_declaration.textureId; }
    void Render(CRenderer& renderer) const;

    // For tests and tools.
    const ParticleDeclaration& GetDeclaration() const { return m_declaration; }
    const Particle* GetParticles() const { return m_particles.data(); }
    float GetAccumulator() const { return m_accumulator; }
    uint32_t GetElapsed() const { return m_elapsed; }

private:
    void Emit(uint32_t dt);
    void UpdateParticles(uint32_t dt);
    void BirthParticle(Particle& p, int i, int count, float t, const misc::Vector<float>& back);
    misc::Vector<float> EmitterOffset() const;
    // Null once the timer is removed by other hands (a script's Destroy, a holder letting go).
    core::CTimer* Timer() const;

    std::vector<Particle> m_particles;
    ParticleDeclaration m_declaration;
    misc::CLivePtr<core::CTimer> m_timer;
    const CTexture* m_texture = nullptr;
    float m_movementAngle = 0;
    uint32_t m_elapsed = 0;
    misc::Vector<float> m_previousPosition;
    float m_limitFactor = -1;
    float m_accumulator = 0;
    float m_objectAngle = 0;
    misc::Vector<float> m_scale{1, 1};
    bool m_burstPending = true;
    bool m_hasPreviousPosition = false;
    uint16_t m_liveCount = 0;
};

} // namespace kx::graphics
