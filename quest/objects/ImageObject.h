#pragma once
// The picture object of a hidden-object scene: a declared texture (possibly animated) scaled to the object's size.
// A click hits it only on an opaque texel, judged by the texture alpha masks when they are loaded, else by the
// texture's CPU copy, made at the first test that needs it.

#include "core/lifetime/LivePtr.h"
#include "graphics/texture/Texture.h"
#include "quest/objects/Object.h"

namespace qe {

class CImageObject : public CObject {
public:
    CImageObject() = default;
    CImageObject(const CImageObject& other) = default;

    ObjectId GetSourceId() const override;
    kx::misc::Vector<float> GetPos() const override { return m_pos; }
    void SetPos(const kx::misc::Vector<float>& pos) override { m_pos = pos; }
    float GetAngle() const override { return m_angle; }
    void SetAngle(float angle) override { m_angle = angle; }
    void Update() override;
    void Draw(kx::graphics::CRenderer* renderer) const override;
    bool IsContains(const kx::misc::Vector<float>& point) const override;
    bool IsCovering(const kx::misc::Vector<float>& point) const override;
    void Save(kx::misc::CXmlElement& parent, bool stateOnly) override;
    void Load(const kx::core::CSettingsGroup* group, bool stateOnly) override;
    CBaseSceneObject* Clone() const override { return new CImageObject(*this); }

    // A script's (or a tool's) image: one that is missing is named at once, with the line that asked for it.
    void SetTextureId(const ObjectId& id);
    // The image the quest file gives the object: one that is missing is named by its level as it opens, once for all
    // the objects that use it.
    void SetFileTextureId(const ObjectId& id);
    void SetTexture(kx::graphics::CTexture* texture) { m_texture = texture; }
    kx::graphics::CTexture* GetTexture() const { return m_texture.Get(); }
    // The image id last asked for, kept when the texture is not there (for the report that names it).
    const ObjectId& GetRequestedTextureId() const { return m_requestedId; }
    // An image id was asked for and gives nothing to draw: not declared, or its file did not load.
    bool IsTextureMissing() const;
    void PlayFromStart() { m_animationTime = 0; }
    float GetTotalTime() const;
    int GetAnimationTime() const { return m_animationTime; }

private:
    // The alpha (0-255) drawn at the point, 0 outside the picture.
    float AlphaAt(const kx::misc::Vector<float>& point) const;

    // A script may give a texture of its own and then let it go.
    kx::misc::CLivePtr<kx::graphics::CTexture> m_texture;
    int m_animationTime = -1;
    ObjectId m_textureId;
    ObjectId m_requestedId;
};

// The alpha, 0 to 255, that the renderer draws at the point (x, y) of the frame shown at the time (texel units from
// its corner; a screen pixel shows what lies at its centre): the four texels around the point blended by nearness,
// as the device's linear filtering does. Each texel's alpha comes from the alpha masks when loaded (only 0 or 255),
// else from the alpha byte of the texture's CPU copy, which is made and read once when the first read finds none.
// A point outside the frame (or not a number) is transparent; one on its left or top edge is in it, one on its right
// or bottom edge out, as the rasteriser fills pixels whose centres lie on an edge.
float TexelAlpha(kx::graphics::CTexture& texture, float x, float y, int animationTime);
// Whether anything of the frame is drawn at the point: its alpha there is above 0.
bool IsTexelOpaque(kx::graphics::CTexture& texture, float x, float y, int animationTime);

} // namespace qe
