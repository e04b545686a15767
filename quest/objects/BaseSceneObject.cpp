/*
 * Carries what scene objects have in common: identity, flags, scripts, parent links, placement,
 * drawing and storage. Both drawing paths end in the virtual Draw: DrawGame sets the colour and
 * hands over to DoDrawGame for placement, while DoDrawForEditor does both and adds a selection
 * frame. Placement moves the origin to the object's centre, so Draw works around (0, 0). The
 * parent scene and group may be null, and the methods here that use them check for it.
 */
#include "quest/objects/BaseSceneObject.h"

#include "core/misc/FloatMatrix.h"
#include "core/misc/ScopedRenderState.h"
#include "core/misc/ValueMath.h"
#include "core/misc/VectorMath.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlAttributeWriters.h"
#include "core/xml/XmlElement.h"
#include "graphics/Renderer.h"
#include "quest/Scene.h"
#include "quest/objects/Area.h"
#include "quest/objects/SceneGroup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qe {

using kx::misc::FloatMatrix;
using kx::misc::Vector;

void CBaseSceneObject::SetSelected(bool selected)
{
    if (selected)
        RaiseFlag(FlagSelected);
    else
        ClearFlag(FlagSelected);
}

// Through the virtual test, so that a class that reads its flags elsewhere decides what "already set" means.
void CBaseSceneObject::RaiseFlag(uint32_t flags)
{
    if (!ReadFlag(flags))
        m_flags |= flags;
}

void CBaseSceneObject::ClearFlag(uint32_t flags)
{
    if (ReadFlag(flags))
        m_flags &= ~flags;
}

// Object flags are kept apart from m_flags because they belong to the saved state; m_flags is
// written only by a full save.
void CBaseSceneObject::RaiseObjectFlag(uint32_t flags)
{
    if (!ReadObjectFlag(flags))
        m_objectFlags |= flags;
}

void CBaseSceneObject::ClearObjectFlag(uint32_t flags)
{
    if (ReadObjectFlag(flags))
        m_objectFlags &= ~flags;
}

// An object "door" in scene "room" gives "room/door"; without a scene it is the bare id.
std::string CBaseSceneObject::GetFullId() const
{
    const CScene* scene = m_parentScene.Get();
    if (!scene)
        return std::string(m_id.view());
    return std::string(scene->GetId().view()) + "/" + std::string(m_id.view());
}

CScene* CBaseSceneObject::GetParentScene() const { return m_parentScene.Get(); }

void CBaseSceneObject::SetParentScene(CScene* scene) { m_parentScene = scene; }

CSceneGroup* CBaseSceneObject::GetParentGroup() const { return m_parentGroup.Get(); }

void CBaseSceneObject::SetParentGroup(CSceneGroup* group) { m_parentGroup = group; }

bool CBaseSceneObject::IsParentGroupVisible() const
{
    const CSceneGroup* group = m_parentGroup.Get();
    // An object without a group counts as being in a visible one.
    return !group || !group->ReadFlag(FlagInvisible);
}

bool CBaseSceneObject::HasScript() const
{
    for (const std::string& s : m_scripts)
        if (!s.empty())
            return true;
    return false;
}

const std::string& CBaseSceneObject::GetLuaScript(int index) const
{
    // Static, because the method returns a reference that must outlive the call even for an index
    // out of range.
    static const std::string empty;
    return index >= ScriptMouseClick && index <= ScriptInventoryClick ? m_scripts[size_t(index)] : empty;
}

void CBaseSceneObject::SetLuaScript(const std::string& text, int index)
{
    // A text for an index out of range is dropped.
    if (index >= ScriptMouseClick && index <= ScriptInventoryClick)
        m_scripts[size_t(index)] = text;
}

kx::misc::Poly<4> CBaseSceneObject::GetPoly() const
{
    const Vector<float> m = GetPos();
    const Vector<float> s = GetSize();
    // The position is the centre. A negative size turns the edges round: centre 100 and width -40
    // give 120 and 80, which the swap puts back in order as 80 to 120.
    float x0 = m.X - s.X / 2, x1 = m.X + s.X / 2;
    float y0 = m.Y - s.Y / 2, y1 = m.Y + s.Y / 2;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    kx::misc::Poly<4> poly = kx::misc::Poly4FromRect({x0, y0, x1 - x0, y1 - y0});
    const float a = GetAngle();
    if (a == 0)
        return poly;
    // Read from left to right: the centre goes to the origin, the shape is turned there, and it is
    // moved back.
    const FloatMatrix transform =
        kx::misc::MatrixTranslation(-m.X, -m.Y) * kx::misc::MatrixRotation(a) * kx::misc::MatrixTranslation(m.X, m.Y);
    return poly * transform;
}

void CBaseSceneObject::ApplyPlacement(kx::graphics::CRenderer& renderer) const
{
    const Vector<float> pos = GetPos();
    // The matrix applied last acts first: rotate about the origin, then move to the centre.
    renderer.ApplyMatrix(kx::misc::MatrixTranslation(-pos.X, -pos.Y) * kx::misc::MatrixRotation(GetAngle()) *
                         kx::misc::MatrixTranslation(pos.X, pos.Y));
    // A drawn point (10, 0) with centre (100, 50) first lands on (110, 50) through this matrix;
    // the product above then turns it about (100, 50).
    renderer.ApplyMatrix(kx::misc::MatrixTranslation(pos.X, pos.Y));
}

void CBaseSceneObject::DoDrawGame(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    // The push and pop keep this object's placement from reaching the next one drawn.
    renderer->PushMatrix();
    ApplyPlacement(*renderer);
    Draw(renderer);
    renderer->PopMatrix();
}

void CBaseSceneObject::DrawGame(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    renderer->PushColor();
    // Transparency is a factor on the object's own alpha: 200 at 0.5 becomes 100. While it is not
    // set, the alpha stays as it is.
    kx::graphics::Color k = GetColor();
    if (m_transparency > NoTransparency)
        // Limited to the channel range first; an infinite factor times an alpha of 0 is NaN, which a clamp passes.
        k.a = kx::misc::SaturateTo<int16_t>(std::clamp(float(k.a) * m_transparency, 0.0f, 255.0f));
    // Multiplied with the current colour, so a tint or fade set by the caller carries over to this
    // object.
    renderer->SetColor(renderer->GetColor() * k);
    DoDrawGame(renderer);
    renderer->PopColor();
}

void CBaseSceneObject::DoDrawForEditor(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    // Restores the renderer on every way out, the early returns included.
    kx::misc::CScopedRenderState<kx::graphics::CRenderer> state(*renderer);
    kx::graphics::Color k = GetColor();
    // Hidden objects, whether by their own flag or their group's, are skipped unless selected;
    // then they show faintly, so that the selection can still be seen.
    if (ReadFlag(FlagInvisible) || !IsParentGroupVisible()) {
        if (!ReadFlag(FlagSelected))
            return;
        k.a = 100;
    }
    renderer->SetColor(k);
    // An area draws its outline in scene coordinates: placed at its own centre it would land twice as far out.
    const bool isArea = dynamic_cast<const CArea*>(this) != nullptr;
    {
        // The inner scope takes the placement off again, because the frame below is worked out in
        // scene coordinates.
        kx::misc::CScopedRenderState<kx::graphics::CRenderer> placed(*renderer);
        if (!isArea)
            ApplyPlacement(*renderer);
        Draw(renderer);
    }
    if (!ReadFlag(FlagSelected) || isArea)
        return;
    const Vector<float> pos = GetPos();
    const Vector<float> size = GetSize();
    // Only the turn about the centre, without the extra move of ApplyPlacement: the frame's
    // corners already contain the position.
    renderer->ApplyMatrix(kx::misc::MatrixTranslation(-pos.X, -pos.Y) * kx::misc::MatrixRotation(GetAngle()) *
                          kx::misc::MatrixTranslation(pos.X, pos.Y));
    // Centre (100, 50) and size (40, 20) give (80, 40) here, and the frame then runs through (120,
    // 40), (120, 60) and (80, 60).
    const Vector<float> p = pos - size / 2.0f;
    const kx::graphics::Color white(255, 255, 255, 255);
    const Vector<float> corners[4] = {p, p + Vector<float>(size.X, 0), p + size, p + Vector<float>(0, size.Y)};
    for (int i = 0; i < 4; ++i)
        renderer->RenderLine(corners[i], corners[(i + 1) % 4], white);
}

void CBaseSceneObject::Save(kx::misc::CXmlElement& element, bool stateOnly)
{
    // A state save leaves out zero flags and empty texts to stay small, but the id is written in
    // both modes.
    if (m_objectFlags != 0 || !stateOnly)
        kx::misc::XmlWriteIntAttribute(element, "object_flags", int(m_objectFlags));
    element.Attr("id", kx::misc::EscapeXml(m_id.view()).c_str());
    if (!m_hint.empty() || !stateOnly)
        element.Attr("hint", std::u16string_view(m_hint));
    if (!m_userData.empty() || !stateOnly)
        element.Attr("ud", kx::misc::EscapeXmlA(m_userData).c_str());
    if (stateOnly)
        return;
    // Selection belongs to the editing session, so its bit is masked out.
    kx::misc::XmlWriteIntAttribute(element, "editor_flags", int(m_flags & ~uint32_t(FlagSelected)));
    // The order is that of the script indices and must match the table in Load, or texts would
    // change slots between saving and loading.
    static const char* const names[ScriptCount] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < ScriptCount; ++i)
        element.Attr(names[i], kx::misc::EscapeXmlA(m_scripts[size_t(i)]).c_str());
}

void CBaseSceneObject::Load(const kx::core::CSettingsGroup* group, bool stateOnly)
{
    // A null group leaves the object as it was.
    if (!group)
        return;
    // A state save omits flags that are zero, so an absent value has to read as 0 and not keep the
    // old flags.
    m_objectFlags = group->IsValue("object_flags") ? uint32_t(group->GetIntValue("object_flags")) : 0;
    SetId(ObjectId(std::string_view(group->GetValue("id"))));
    if (group->IsValue("ud"))
        m_userData = kx::misc::Utf8ToAnsi(group->GetValue("ud"));
    SetHint(group->IsValue("hint") ? kx::misc::Utf8ToWide(group->GetValue("hint")) : std::u16string());
    // Editor flags and scripts are not in a state save; going on would wipe them.
    if (stateOnly)
        return;
    SetFlags(group->IsValue("editor_flags") ? group->GetIntValue("editor_flags") : 0);
    // Save masks this bit, but the data may carry it all the same; a loaded object starts
    // unselected.
    ClearFlag(FlagSelected);
    static const char* const names[ScriptCount] = {"s1", "s2", "s3", "s4"};
    // Scripts are kept in the ANSI code page, like the user data, while the hint is kept as wide
    // text.
    for (int i = 0; i < ScriptCount; ++i)
        m_scripts[size_t(i)] = kx::misc::Utf8ToAnsi(group->GetValue(names[i]));
}

std::u16string CEngineVersion() { return u"Corvell Framework Quest Engine 1.2.1:11734 (branches)"; }

} // namespace qe
