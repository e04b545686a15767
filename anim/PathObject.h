#pragma once
// The clip object that describes a curve of its clip: objects that snap to it take a parameter 0..1 along it from
// their key points. Its location (moved, turned and reshaped by its own key points) frames the curve's nodes.

#include "anim/BezierPath.h"
#include "anim/ClipObject.h"

namespace kx::misc::anim {

class CPathObject : public CClipObject {
public:
    CPathObject() = default;
    CPathObject(const CPathObject& other) = default;

    static const char* GetClassType() { return "path"; }

    const CBezierPath& GetGeometry() const { return m_geometry; }
    CBezierPath& GetGeometry() { return m_geometry; }
    bool IsClosed() const { return m_geometry.IsClosed(); }

    void Draw(graphics::CRenderer* renderer) const override;
    Vector<float> GetPos() const override { return m_geometry.GetLocation().Pos; }
    void SetPoly(const Poly<4>& poly) override { m_geometry.EditLocation().Contour = poly; }
    Poly<4> GetPoly() const override { return m_geometry.GetLocation().Contour; }
    void ResetPoly() override {}
    void SetAngle(float angle) override { m_geometry.EditLocation().Angle = angle; }
    float GetAngle() const override { return m_geometry.GetLocation().Angle; }
    void SetColor(const graphics::Color&) override {}
    graphics::Color GetColor() const override { return graphics::Color(); }
    void SetAdditiveBlend(bool) override {}
    bool IsAdditiveBlend() const override { return false; }
    int GetFlipFlags() const override { return 0; }
    void SetFlipFlags(int) override {}
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    Location GetLocation() const override { return m_geometry.GetLocation(); }
    // Within 3 pixels of the curve.
    bool IsContains(const Vector<float>& point) const override;
    void Load(const ClipObjectBase* declaration, const LoadPathHelper& paths) override;
    const char* GetType() const override { return GetClassType(); }
    CClipObject* Clone() const override { return new CPathObject(*this); }
    void DoSetPos(const Vector<float>& pos) override { m_geometry.EditLocation().Pos = pos; }

private:
    CBezierPath m_geometry;
};

} // namespace kx::misc::anim
