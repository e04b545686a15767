#pragma once
// A key point of an animation bar: a selectable button at a whole frame, centred on the frame's position at the
// top of the bar, with an optional picture per state drawn over it. A locked key point keeps its frame.

#include "gui/editor/Selectable.h"

#include <map>
#include <string>

namespace kx::graphics {
class CTexture;
}

namespace kx::gui {

class CTimeLineWidget::CKeyPointWidget : public CSelectable {
public:
    CKeyPointWidget(const graphics::CImage& image, int userData, int frame, bool interpolate);

    void SetOffset(float x, float y) override;
    void DoDraw(graphics::CRenderer* renderer) const override;

    int GetFrame() const { return m_frame; }
    // The bar does not reorder its key points: a script may move one past its neighbours.
    void SetFrame(int frame, bool notify);
    bool IsLock() const { return m_lock; }
    void SetLock(bool lock) { m_lock = lock; }
    bool IsInterpolate() const { return m_interpolate; }
    void SetInterpolate(bool interpolate) { m_interpolate = interpolate; }
    int GetUserData() const { return m_userData; }
    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }
    // An unknown texture name leaves the states as they are.
    void AddStateImage(int state, const std::string& textureName);
    void ClearStates() { m_stateImages.clear(); }

private:
    int m_userData;
    bool m_interpolate;
    int m_frame;
    bool m_lock = false;
    int m_state = -1;
    std::map<int, graphics::CTexture*> m_stateImages;
};

} // namespace kx::gui
