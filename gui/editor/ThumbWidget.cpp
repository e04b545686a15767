/*
 * Turns a centre x into a left edge using the width at that moment, and consumes presses even when
 * it has no parent.
 */
#include "gui/editor/ThumbWidget.h"

namespace kx::gui {

CThumbWidget::CThumbWidget(const graphics::CImage& image) : CImageWidget(image, "thumb", 0, 0) {}

void CThumbWidget::SetOffset(float x, float y) { CImageWidget::SetOffset(x - GetSize().X / 2, y); }

bool CThumbWidget::OnMouseDown(const IntVector&, MouseButtons, int, bool)
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("selected", this);
    return true;
}

} // namespace kx::gui
