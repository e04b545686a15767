#pragma once
// An animated clip placed in a scene. A newly assigned clip is shown in its end state (advanced silently past its
// longest one-shot animation); its sounds are muted while the object or its group is hidden; the hit test is the
// rectangle, or the alpha of the pictures inside the clip.

#include "anim/Clip.h"
#include "quest/objects/Object.h"

namespace qe {

class CClipObject : public CObject {
public:
    CClipObject() = default;
    CClipObject(const CClipObject& other) = default;

    ObjectId GetSourceId() const override { return m_clip.GetClipId(); }
    kx::misc::Vector<float> GetPos() const override { return m_pos; }
    void SetPos(const kx::misc::Vector<float>& pos) override { m_pos = pos; }
    float GetAngle() const override { return m_angle; }
    void SetAngle(float angle) override { m_angle = angle; }
    void Update() override;
    void Draw(kx::graphics::CRenderer* renderer) const override;
    bool IsContains(const kx::misc::Vector<float>& point) const override;
    void Save(kx::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(const kx::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() const override { return new CClipObject(*this); }

    kx::misc::anim::CClip& GetClip() { return m_clip; }
    void SetClipId(const ObjectId& id);
    // The longest period among the one-shot objects; -1 without one.
    float GetClipTime() const;
    void Play() { m_clip.Play(); }
    void Stop() { m_clip.Stop(); }
    void Pause() { m_clip.Pause(); }
    void DisableSounds(bool disable);
    void UseAlpha(bool use) { m_useAlpha = use; }
    bool IsUsingAlpha() const { return m_useAlpha; }

private:
    kx::misc::anim::CClip m_clip;
    ObjectId m_clipId;
    bool m_useAlpha = false;
    bool m_soundsDisabled = false;
};

using CClipObjectPtrT = boost::intrusive_ptr<CClipObject>;

// Whether a point of the clip's view space (origin at its top-left corner) lies on an opaque texel of one of its
// visible pictures, nested clips included.
bool IsClipPointOpaque(const kx::misc::anim::CClip& clip, const kx::misc::Vector<float>& point);

} // namespace qe
