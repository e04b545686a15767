#pragma once
// The quest's game cursor: carries an inventory item under the pointer (its "__cur" state when it is a group)
// over an optional pre-object image, and shows the hint of what the pointer rests on, kept inside the work area.
// The scripts draw it.

#include "graphics/texture/Image.h"
#include "quest/objects/BaseSceneObject.h"

#include <functional>

namespace kx::graphics {
class CFont;
}

namespace qe {

class CCursor : public kx::misc::CRefCountedObj {
public:
    // The pointer in window client coordinates; the platform's by default.
    using PointerSource = std::function<kx::misc::Vector<int>()>;

    static CCursor* Instance();
    CCursor();

    void Draw(kx::graphics::CRenderer* renderer) const;
    void ClearCursor(bool force);
    void SetCursorObject(CBaseSceneObject* object);
    CBaseSceneObject* GetCursorObject() const { return m_object.get(); }
    CBaseSceneObject* GetCursorState() const { return m_state.get(); }
    void SetWorkAreaSize(const kx::misc::Vector<float>& size) { m_workAreaSize = size; }
    void SetWorkAreaOffset(const kx::misc::Vector<float>& offset) { m_workAreaOffset = offset; }
    void SetIsDrag(bool drag) { m_isDrag = drag; }
    bool GetIsDrag() const { return m_isDrag; }
    void SetShowHints(bool show) { m_showHints = show; }
    bool GetShowHints() const { return m_showHints; }
    void SetHintOffset(const kx::misc::Vector<float>& offset) { m_hintOffset = offset; }
    const kx::misc::Vector<float>& GetHintOffset() const { return m_hintOffset; }
    // "$name" references are replaced by their strings. Kept while an item is carried with its own hint shown.
    void SetHintText(const std::u16string& text, bool unused = false);
    std::u16string GetHintText() const { return m_hintText; }
    void SetCursorObjectScale(const kx::misc::Vector<float>& scale) { m_objectScale = scale; }
    void SetObjectOffset(const kx::misc::Vector<float>& offset) { m_objectOffset = offset; }
    void SetPreObjectOffset(const kx::misc::Vector<float>& offset) { m_preObjectOffset = offset; }
    void SetPreObject(const ObjectId& textureId);
    void SetObjectWidth(float width) { m_objectWidth = width; }
    void SetHintFont(const ObjectId& name);
    void SetHintFont(const kx::graphics::CFont* font) { m_hintFont = font; }
    void SetDisableHints(bool disable) { m_disableHints = disable; }
    bool GetDisableHints() const { return m_disableHints; }
    void ShowCursorObjectHint(bool show) { m_showCursorObjectHint = show; }

    // Where the hint text starts for a pointer at x: the text ends at the work area's right edge at the latest.
    float HintX(float pointerX, float textWidth) const;
    void SetPointerSource(PointerSource source) { m_pointer = std::move(source); }

private:
    kx::misc::Vector<int> PointerInSource(kx::graphics::CRenderer& renderer) const;

    CBaseSceneObjectPtrT m_object;
    CBaseSceneObjectPtrT m_state;
    kx::misc::Vector<float> m_workAreaSize{1024, 768};
    kx::misc::Vector<float> m_workAreaOffset;
    kx::misc::Vector<float> m_hintOffset{10, 10};
    bool m_isDrag = false;
    bool m_showHints = true;
    bool m_disableHints = false;
    bool m_showCursorObjectHint = false;
    std::u16string m_hintText;
    const kx::graphics::CFont* m_hintFont = nullptr;
    kx::misc::Vector<float> m_objectScale{1, 1};
    kx::misc::Vector<float> m_objectOffset;
    kx::misc::Vector<float> m_preObjectOffset;
    kx::graphics::CImage m_preObject;
    float m_objectWidth = 100;
    PointerSource m_pointer;
};

using CCursorPtrT = boost::intrusive_ptr<CCursor>;

} // namespace qe
