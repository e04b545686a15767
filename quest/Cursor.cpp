/*
 * Draws the cursor's own picture, the carried scene object and a hint text at the pointer.
 * SetCursorObject keeps the carried object in m_object and the one to be drawn in m_state, which
 * differ when a group is carried. Draw asks m_pointer for the position, brings it into the
 * renderer's source coordinates and places all three by their offsets.
 */
#include "quest/Cursor.h"

#include "core/misc/FloatMatrix.h"
#include "core/misc/ScopedRenderState.h"
#include "core/text/StringTable.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontManager.h"
#include "gui/Platform.h"
#include "platform/SystemIntegration.h"
#include "quest/objects/SceneGroup.h"

#include <algorithm>
#include <cmath>

namespace qe {

using kx::misc::Vector;

CCursor* CCursor::Instance()
{
    // Never released: carried objects must not outlive the managers their destructors reach at exit.
    static CCursor* cursor = [] {
        auto* c = new CCursor();
        // This extra reference keeps the count above zero, so a passing intrusive pointer to the
        // cursor cannot delete it.
        intrusive_ptr_add_ref(c);
        return c;
    }();
    return cursor;
}

CCursor::CCursor()
{
    m_pointer = [] {
        Vector<int> point;
        if (kx::core::CSystemIntegration* platform = kx::gui::GetSystemIntegration()) {
            platform->GetCursorPos(point);
            platform->ScreenToClient(point);
        }
        return point;
    };
}

void CCursor::ClearCursor(bool force)
{
    m_object.reset();
    m_state.reset();
    // The object is dropped in either case; the hint state is reset only when forced or when
    // m_showCursorObjectHint is set.
    if (!force && !m_showCursorObjectHint)
        return;
    m_disableHints = false;
    m_showHints = true;
    m_hintText.clear();
}

void CCursor::SetCursorObject(CBaseSceneObject* object)
{
    m_object = object;
    // A null object also lands in the branch below and clears m_state.
    auto* group = dynamic_cast<CSceneGroup*>(object);
    if (!group) {
        m_state = object;
        return;
    }
    // A group without states leaves the drawn state as it was.
    CBaseSceneObject *first = nullptr, *shown = nullptr, *inv = nullptr, *cur = nullptr;
    for (const CBaseSceneObjectPtrT& child : group->GetChilds()) {
        if (!first)
            first = child.get();
        if (!shown && !child->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden))
            shown = child.get();
        if (child->GetId().view() == "__inv")
            inv = child.get();
        if (child->GetId().view() == "__cur")
            cur = child.get();
    }
    // The child named "__cur" wins, then "__inv", then the first one not hidden, then the first of
    // all. A group of a hidden child, a visible one and "__inv" therefore shows "__inv".
    if (first)
        m_state = cur ? cur : inv ? inv : shown ? shown : first;
}

void CCursor::SetHintText(const std::u16string& text, bool)
{
    // While an object is carried with its hint on, new texts are ignored and the present one
    // stays.
    if (m_object && m_showCursorObjectHint)
        return;
    m_hintText = kx::misc::CStringTable::Instance().FormatByStringsID(text);
}

void CCursor::SetPreObject(const ObjectId& textureId) { m_preObject.SetTexture(textureId.view()); }

void CCursor::SetHintFont(const ObjectId& name)
{
    m_hintFont = kx::core::CFontManager::Instance().GetItem(name.c_str());
}

float CCursor::HintX(float pointerX, float textWidth) const
{
    const float x = pointerX + m_hintOffset.X;
    const float right = m_workAreaOffset.X + m_workAreaSize.X;
    // Text that would pass the right edge is moved left to end there: with the edge at 1024, a
    // start of 1010 and a width of 100, it starts at 924.
    return right < x + textWidth ? right - textWidth : x;
}

Vector<int> CCursor::PointerInSource(kx::graphics::CRenderer& renderer) const
{
    const Vector<int> point = m_pointer ? m_pointer() : Vector<int>();
    const kx::misc::Rect<float> a = renderer.GetActiveRect();
    const Vector<float> scale = renderer.GetScale();
    // Clamped to the active rectangle, then taken relative to it and unscaled. With X 100, Width
    // 800 and scale 2, a pointer at 500 gives 200, and one at 950 gives 400. A zero scale counts
    // as 1 to avoid dividing by zero.
    const float x = std::clamp(float(point.X), a.X, a.X + a.Width) - a.X;
    const float y = std::clamp(float(point.Y), a.Y, a.Y + a.Height) - a.Y;
    return {int(x / (scale.X != 0 ? scale.X : 1)), int(y / (scale.Y != 0 ? scale.Y : 1))};
}

void CCursor::Draw(kx::graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    const Vector<int> p = PointerInSource(*renderer);
    if (m_state) {
        {
            // A scope of its own, so that the picture's translation does not carry over to the
            // object.
            kx::misc::CScopedRenderState<kx::graphics::CRenderer> state(*renderer);
            renderer->ApplyMatrix(
                kx::misc::MatrixTranslation(float(p.X) + m_preObjectOffset.X, float(p.Y) + m_preObjectOffset.Y));
            m_preObject.Draw(*renderer);
        }
        kx::misc::CScopedRenderState<kx::graphics::CRenderer> state(*renderer);
        const Vector<float> size = m_state->GetSize();
        // The smaller ratio fits the longer side to m_objectWidth and keeps the proportions: a
        // width of 64 and a size of 128 by 32 give 0.5, so 64 by 16.
        const float k = std::min(m_objectWidth / size.X, m_objectWidth / size.Y);
        const Vector<float> q(std::trunc(float(p.X) + m_objectOffset.X), std::trunc(float(p.Y) + m_objectOffset.Y));
        const float a = m_state->GetAngle();
        // Moving by -q, rotating and moving back turns the object about its own place q instead of
        // the origin.
        renderer->ApplyMatrix(kx::misc::MatrixTranslation(-q.X, -q.Y) * kx::misc::MatrixRotation(a) *
                              kx::misc::MatrixTranslation(q.X, q.Y));
        renderer->ApplyMatrix(kx::misc::MatrixTranslation(q.X, q.Y));
        renderer->ApplyMatrix(kx::misc::MatrixScale(k, k));
        m_state->Draw(renderer);
    }
    // The hint does not depend on m_state, so it can appear with no object carried.
    if (!m_showHints || !m_hintFont || m_disableHints)
        return;
    const float x = HintX(float(p.X), float(m_hintFont->GetStringWidth(m_hintText)));
    renderer->RenderString(m_hintFont, m_hintText, x, float(p.Y) + m_hintOffset.Y, -1, -1, 1.0f, kx::graphics::Color(),
                           kx::graphics::Color(0, 0, 0, 0));
}

} // namespace qe
