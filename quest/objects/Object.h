#pragma once
// A scene thing with a placement of its own (centre, angle, size, colour) and the natural size of its picture.

#include "quest/objects/SceneObject.h"

namespace qe {

class CObject : public CSceneObject {
public:
    kx::misc::Vector<float> GetSize() const override { return m_size; }
    void SetSize(const kx::misc::Vector<float>& size) override { m_size = size; }
    kx::graphics::Color GetColor() const override { return m_color; }
    void SetColor(const kx::graphics::Color& color) override { m_color = color; }
    const kx::misc::Vector<float>& GetSourceSize() const { return m_sourceSize; }

protected:
    // The placement part of both XML forms, and the colour as it follows the "type" attribute.
    void SavePlacement(kx::misc::CXmlElement& element, bool stateOnly);
    void LoadPlacement(const kx::core::CSettingsGroup& group, bool stateOnly);
    void SaveColor(kx::misc::CXmlElement& element, bool stateOnly) const;
    void LoadColor(const kx::core::CSettingsGroup& group);

    kx::misc::Vector<float> m_sourceSize;
    kx::misc::Vector<float> m_pos;
    float m_angle = 0;
    kx::misc::Vector<float> m_size;
    kx::graphics::Color m_color;
};

} // namespace qe
