#pragma once
// The clip object that draws one texture of the texture manager as a quadrilateral: its key points move, turn,
// reshape, tint and mirror it, and an animated texture plays its frames with the application's frame time.

#include "anim/ClipObject.h"

namespace kx::graphics {
class CTexture;
}

namespace kx::misc::anim {

class CImageObject : public CClipObject {
public:
    explicit CImageObject(const char* textureId = "");
    CImageObject(const CImageObject& other) = default;

    static const char* GetClassType() { return "image"; }

    void SetImage(std::string_view id);
    const ClipId& GetImageId() const { return m_texture ? m_imageId : EmptyId(); }
    const graphics::CTexture* GetTexture() const { return m_texture; }
    uint32_t GetAnimationTime() const { return m_animationTime; }

    void Draw(graphics::CRenderer* renderer) const override;
    void Update() override;
    const ClipId& GetResourceId() const override { return GetImageId(); }
    Vector<float> GetPos() const override { return m_location.Pos; }
    void SetPoly(const Poly<4>& poly) override;
    Poly<4> GetPoly() const override { return m_location.Contour; }
    void ResetPoly() override;
    void SetAngle(float angle) override;
    float GetAngle() const override { return m_location.Angle; }
    void SetColor(const graphics::Color& color) override { m_color = color; }
    graphics::Color GetColor() const override { return m_color; }
    void SetAdditiveBlend(bool additive) override { m_additiveBlend = additive; }
    bool IsAdditiveBlend() const override { return m_additiveBlend; }
    int GetFlipFlags() const override { return m_flipFlags; }
    void SetFlipFlags(int flags) override;
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    Location GetLocation() const override { return m_location; }
    void Load(const ClipObjectBase* declaration, const LoadPathHelper& paths) override;
    const char* GetType() const override { return GetClassType(); }
    CClipObject* Clone() const override { return new CImageObject(*this); }
    void Play() override;
    void DoSetPos(const Vector<float>& pos) override;

private:
    graphics::CTexture* m_texture = nullptr;
    Location m_location;
    graphics::Color m_color;
    uint32_t m_animationTime = 0;
    uint8_t m_flipFlags = 0;
    bool m_additiveBlend = false;
    mutable bool m_polyChanged = false;
    // The absolute corners last drawn, worked out again only after the location or the flip flags changed.
    mutable Poly<4> m_drawnPoly;
    // Read by look-ups only: behind what every frame's update touches.
    ClipId m_imageId;
};

} // namespace kx::misc::anim
