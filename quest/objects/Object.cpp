/*
 * Writes and reads the placement and colour of a scene object; the placement load repeats the
 * save's conditions, so a state-only pass carries the position of objects flagged for it and
 * leaves angle and size alone.
 */
#include "quest/objects/Object.h"

#include "core/settings/SettingReaders.h"
#include "core/text/TextFormat.h"
#include "core/xml/XmlAttributeWriters.h"
#include "core/xml/XmlElement.h"

#include <cstdio>

namespace qe {

void CObject::SavePlacement(kx::misc::CXmlElement& element, bool stateOnly)
{
    CBaseSceneObject::Save(element, stateOnly);
    if (!stateOnly || ReadObjectFlag(ObjectFlagSavePos))
        element.Attr("offset", kx::misc::VectorToString(GetPos()));
    if (stateOnly)
        return;
    kx::misc::XmlWriteFloatAttribute(element, "angle", GetAngle());
    element.Attr("size", kx::misc::VectorToString(GetSize()));
}

void CObject::LoadPlacement(const kx::core::CSettingsGroup& group, bool stateOnly)
{
    CBaseSceneObject::Load(&group, stateOnly);
    if (!stateOnly || ReadObjectFlag(ObjectFlagSavePos))
        kx::core::ReadSettingVector(group, "offset", m_pos);
    if (stateOnly)
        return;
    kx::core::ReadSettingFloat(group, "angle", m_angle);
    kx::core::ReadSettingVector(group, "size", m_size);
}

void CObject::SaveColor(kx::misc::CXmlElement& element, bool stateOnly) const
{
    const kx::graphics::Color white;
    // Only a state save leaves the default colour out; LoadColor turns the missing value back into
    // that default.
    if (m_color == white && stateOnly)
        return;
    // Alpha goes in the top byte: a 255, r 255, g 128, b 0 give 0xFFFF8000, written as the signed
    // number -32768.
    const uint32_t packed = (uint32_t(uint8_t(m_color.a)) << 24) | (uint32_t(uint8_t(m_color.r)) << 16) |
                            (uint32_t(uint8_t(m_color.g)) << 8) | uint32_t(uint8_t(m_color.b));
    kx::misc::XmlWriteIntAttribute(element, "color", int32_t(packed));
}

void CObject::LoadColor(const kx::core::CSettingsGroup& group)
{
    SetColor(group.IsValue("color") ? kx::core::ParseColorText(group.GetValue("color")) : kx::graphics::Color());
}

} // namespace qe
