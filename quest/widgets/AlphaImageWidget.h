#pragma once
// An image widget that takes the pointer only over the opaque texels of its picture, so irregular shapes can be
// clicked precisely; a click on a transparent texel falls through to whatever lies behind. Tells its parent
// "mouse_move" while the pointer moves over it.

#include "gui/widgets/ImageWidget.h"

namespace qe {

class CAlphaImageWidget : public kx::gui::CImageWidget {
public:
    static constexpr const char* TypeName = "alpha_image_widget";

    CAlphaImageWidget();
    CAlphaImageWidget(const Id& textureName, const Id& id, int layer, unsigned broadcastMask);
    CAlphaImageWidget(const kx::graphics::CImage& image, const Id& id, int layer, unsigned broadcastMask);

    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates) override;

    // The texel at the widget point (the picture at its natural size at the origin); never without a texture.
    bool IsOpaque(const IntVector& pos) const;
};

} // namespace qe
