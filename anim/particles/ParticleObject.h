#pragma once
// The clip object that shows a particle effect. Following (the default), the emitter is moved and turned with the
// object, so particles stay where they were born; attached, the emitter stays put and the whole effect is drawn
// through the object's transform. Key points' custom flags resume (1), restart (2) and clear (4) the effect.

#include "anim/ClipObject.h"
#include "anim/particles/ParticleSystem.h"

namespace kx::misc::anim {

class CParticleObject : public CClipObject {
public:
    // Effects smaller than this count as this large when their polygon is scaled.
    static constexpr float MinBaseSize = 50;

    explicit CParticleObject(const char* particleId = "");
    CParticleObject(const CParticleObject& other) = default;

    static const char* GetClassType() { return "particle"; }

    void LoadParticle(const char* id);
    void SetFixEmit(bool follows);
    bool IsFixEmit() const { return m_emitterFollows; }
    void SetScaled(bool scaled);
    bool IsScaled() const { return m_scaled; }
    void SetAdvanceTime(uint32_t ms) { m_advanceTime = ms; }
    uint32_t GetAdvanceTime() const { return m_advanceTime; }
    const graphics::CParticleSystem& GetSystem() const { return m_system; }
    graphics::CParticleSystem& GetSystem() { return m_system; }
    Vector<float> GetScale() const { return m_scale; }
    Vector<float> GetBaseSize() const;

    void Draw(graphics::CRenderer* renderer) const override;
    void Update() override { m_system.Update(); }
    const ClipId& GetResourceId() const override { return m_system.GetId(); }
    Vector<float> GetPos() const override { return m_position; }
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override;
    void ResetPoly() override;
    void SetAngle(float angle) override;
    float GetAngle() const override { return m_angle; }
    void SetColor(const graphics::Color& color) override { m_color = color; }
    graphics::Color GetColor() const override { return m_color; }
    void SetAdditiveBlend(bool additive) override;
    bool IsAdditiveBlend() const override;
    int GetFlipFlags() const override { return int(m_flipFlags); }
    void SetFlipFlags(int flags) override { m_flipFlags = uint32_t(flags); }
    int GetCustomFlags() const override { return int(m_customFlags); }
    void SetCustomFlags(int flags) override;
    void Reload() override { m_system.LoadTexture(m_system.GetTextureId()); }
    void Load(const ClipObjectBase* declaration, const LoadPathHelper& paths) override;
    const char* GetType() const override { return GetClassType(); }
    CClipObject* Clone() const override { return new CParticleObject(*this); }
    void Play() override;
    // A paused clip freezes its effects until it plays again.
    void Pause() override;
    void Stop() override;
    void DoSetPos(const Vector<float>& pos) override;

private:
    void Advance();

    graphics::CParticleSystem m_system;
    float m_angle = 0;
    graphics::Color m_color;
    uint32_t m_advanceTime = 0;
    Vector<float> m_scale{1, 1};
    Vector<float> m_baseEmitterSize{0, 0};
    float m_baseEmission = 0;
    uint32_t m_flipFlags = 0;
    uint32_t m_customFlags = 0;
    Vector<float> m_position{0, 0};
    bool m_scaled = false;
    bool m_emitterFollows = true;
    bool m_frozenByPause = false;
};

} // namespace kx::misc::anim
