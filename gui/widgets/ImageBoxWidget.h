#pragma once
// A framed panel: one frame image stretched over the whole widget as a box image and drawn over the
// children, whose drawing is clipped to the insets. It swallows pointer moves and wheel turns, and reports a
// press to its parent as "on_mouse_down".

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

namespace kx::gui {

class CImageBoxWidget : public CWidget {
public:
    CImageBoxWidget();
    CImageBoxWidget(const Id& textureName, const Id& id, int layer, unsigned broadcastMask);
    CImageBoxWidget(const graphics::CImage& image, const Id& id, int layer, unsigned broadcastMask);

    void SetSize(float width, float height) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override { return true; }
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override { return true; }
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;

    const graphics::CImage& GetFrameImage() const { return m_frame; }

private:
    graphics::CImage m_frame;
};

} // namespace kx::gui
