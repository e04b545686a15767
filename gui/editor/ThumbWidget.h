#pragma once
// An image that centres itself horizontally on the x it is moved to and reports any press on it to its parent
// as "selected".

#include "gui/widgets/ImageWidget.h"

namespace kx::gui {

class CThumbWidget : public CImageWidget {
public:
    explicit CThumbWidget(const graphics::CImage& image);

    void SetOffset(float x, float y) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
};

} // namespace kx::gui
