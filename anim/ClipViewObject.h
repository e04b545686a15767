/*
 * Adapts a nested clip to the clip object interface, so that a clip can be an object inside
 * another clip. Position, size, angle, colour, blend and flips are kept only in the nested clip,
 * and the getters read them back from there. Visibility and the key point clock stay in the base
 * class, while the clip is updated and drawn through this object.
 */
#pragma once
// The clip object that holds a whole nested clip and maps its own position, size, angle, colour, blend, flips,
// playback and sounds onto that clip.

#include "anim/Clip.h"
#include "anim/ClipObject.h"

namespace kx::misc::anim {

class CClipViewObject : public CClipObject {
public:
    CClipViewObject() = default;
    explicit CClipViewObject(const ClipId& id) { SetClip(id); }
    CClipViewObject(const CClipViewObject& other) = default;

    static const char* GetClassType() { return "clip"; }

    // Keeps the id even when loading fails, so GetClipId alone does not prove that a clip is
    // loaded; the result does.
    bool SetClip(const ClipId& id);
    const ClipId& GetClipId() const { return m_clipId; }
    // Changes made through this reference show up in the object's getters at once, but playback
    // calls made on it bypass the base class's clock.
    CClip& GetClip() { return m_clip; }
    const CClip& GetClip() const { return m_clip; }

    void Draw(graphics::CRenderer* renderer) const override;
    // Runs for a hidden object too, since only Draw checks visibility.
    void Update() override { m_clip.Update(); }
    const ClipId& GetResourceId() const override { return m_clipId; }
    Vector<float> GetPos() const override { return m_clip.GetPos(); }
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override;
    void ResetPoly() override;
    void SetAngle(float angle) override { m_clip.SetAngle(angle); }
    float GetAngle() const override { return m_clip.GetAngle(); }
    void SetColor(const graphics::Color& color) override { m_clip.SetColor(color); }
    graphics::Color GetColor() const override { return m_clip.GetColor(); }
    void SetAdditiveBlend(bool additive) override { m_clip.SetAdditiveBlend(additive); }
    bool IsAdditiveBlend() const override { return m_clip.IsAdditiveBlend(); }
    int GetFlipFlags() const override { return m_clip.GetFlipFlags(); }
    void SetFlipFlags(int flags) override { m_clip.SetFlipFlags(flags); }
    void AddFlipFlags(int flags) override { m_clip.AddFlipFlags(flags); }
    void RemFlipFlags(int flags) override { m_clip.RemFlipFlags(flags); }
    // Custom flags are not stored: setting or adding them has no effect, and reading gives 0.
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    void Reload() override { m_clip.Reload(); }
    void Load(const ClipObjectBase* declaration, const LoadPathHelper& paths) override;
    const char* GetType() const override { return GetClassType(); }
    // The copy holds its own clip member, and the caller owns the returned object.
    CClipObject* Clone() const override { return new CClipViewObject(*this); }
    void DisableSounds(bool disable) override;
    void StopAllSounds() override;
    void SetTime(int time, bool apply) override;
    void MoveTime(int time, bool apply) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void DoSetPos(const Vector<float>& pos) override { m_clip.SetPos(pos); }

private:
    ClipId m_clipId;
    CClip m_clip;
};

} // namespace kx::misc::anim
