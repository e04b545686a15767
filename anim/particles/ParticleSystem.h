#pragma once
// One running particle effect: a copy of a particle declaration, the array of its live particles and the timer that
// drives it. It emits and moves particles as its timer advances, can be moved (with its particles, when declared so),
// and draws its particles as tinted, turned, textured quads straight into the device batcher.

#include "anim/particles/ParticleDeclaration.h"
#include "core/lifetime/LivePtr.h"

#include <cstdint>
#include <memory>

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

    // One particle's values, as GetParticles shows them (the system keeps them laid out for the update loop).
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

    // The particles' values laid out for the update loop. What every frame reads and writes is kept in groups of
    // eight particles (five cache lines a group, read front to back once a frame). What a birth, a death, a
    // half-life crossing or the accelerated motion reads sits in one record per particle, and the colours in
    // another, so that those few particles cost a line or two each instead of one line per value. Room for a
    // multiple of eight particles.
    class Columns {
    public:
        static constexpr uint32_t Lanes = 8;
        struct alignas(64) Group {
            float x[Lanes], y[Lanes], vx[Lanes], vy[Lanes];
            float angle[Lanes], size[Lanes];
            // The rates of the half of the life a particle is in: the first half's while age < life / 2.
            float angleRate[Lanes], sizeRate[Lanes];
            float gravity[Lanes];
            uint16_t age[Lanes], life[Lanes];
        };
        struct alignas(32) Motion {
            float angleRate1, angleRate2, sizeRate1, sizeRate2;
            float wind, radialAcc, tangentialAcc;
            int16_t originX, originY;
        };
        struct alignas(16) Colors {
            uint32_t start, mid, end; // bytes red, green, blue, alpha
        };

        Columns() = default;
        Columns(const Columns& other);
        Columns& operator=(const Columns& other);
        Columns(Columns&&) noexcept = default;
        Columns& operator=(Columns&&) noexcept = default;

        uint32_t Size() const { return m_size; }
        // Grows to n particles (new ones all zero), keeping the values of the others.
        void Resize(uint32_t n);
        void Clear() { m_size = 0; }
        void Set(uint32_t i, const Particle& p);
        Particle Get(uint32_t i) const;
        // Particle to takes particle from's values.
        void Move(uint32_t from, uint32_t to);
        // Gives particle i the age and the rates of the half of its life that age falls in.
        void SetAge(uint32_t i, uint16_t age);

        uint32_t Capacity() const { return m_capacity; }
        Group& GroupOf(uint32_t i) { return groups[i / Lanes]; }
        const Group& GroupOf(uint32_t i) const { return groups[i / Lanes]; }

        Group* groups = nullptr;
        Motion* motion = nullptr;
        Colors* colors = nullptr;

    private:
        void Place(uint32_t capacity);

        std::unique_ptr<Group[]> m_groups;
        std::unique_ptr<Motion[]> m_motion;
        std::unique_ptr<Colors[]> m_colors;
        uint32_t m_capacity = 0;
        uint32_t m_size = 0;
    };

    // Particle i by value: GetParticles()[i].
    class ParticleView {
    public:
        explicit ParticleView(const Columns& columns) : m_columns(&columns) {}
        Particle operator[](size_t i) const { return m_columns->Get(uint32_t(i)); }

    private:
        const Columns* m_columns;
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
    ParticleView GetParticles() const { return ParticleView(m_particles); }
    float GetAccumulator() const { return m_accumulator; }
    uint32_t GetElapsed() const { return m_elapsed; }

private:
    void Emit(uint32_t dt);
    void UpdateParticles(uint32_t dt);
    void MoveAccelerated(uint32_t dt);
    struct Births;
    // Made for the first birth of a frame (most frames of a full system have room for none).
    Births PrepareBirths(int count) const;
    void BirthParticle(Particle& p, int i, float t, Births& births);
    misc::Vector<float> EmitterOffset(uint32_t& seed) const;
    // Null once the timer is removed by other hands (a script's Destroy, a holder letting go).
    core::CTimer* Timer() const;

    Columns m_particles;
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
    // Whether a particle born since the system was last empty has a radial or tangential acceleration: without
    // one (and without wind or weight by size) a particle's motion needs no direction from its centre.
    bool m_accelerated = false;
    uint16_t m_liveCount = 0;
};

} // namespace kx::graphics
