#pragma once
// One image fitted into the widget's rectangle by a stretch mode. Created disabled: it takes no input and its
// own update does not run until FlagDisabled is cleared.

#include "graphics/texture/Image.h"
#include "gui/Widget.h"

namespace kx::gui {

class CImageWidget : public CWidget {
public:
    // Any other value (a script may pass one) draws as StretchMaximum.
    enum StretchType : int { StretchMaximum = 0, StretchProportional = 1, StretchOnlyDecrease = 2, StretchNo = 3 };

    // An image without texture (the widget factory's form).
    CImageWidget();
    CImageWidget(const Id& textureName, const Id& id, int layer, unsigned broadcastMask);
    CImageWidget(const graphics::CImage& image, const Id& id, int layer, unsigned broadcastMask);

    void SetImage(const Id& textureName);
    void SetImage(const graphics::CImage& image);
    graphics::CImage& GetImage() { return m_image; }
    const graphics::CImage& GetImage() const { return m_image; }
    void SetStretchType(StretchType type);
    int GetStretchType() const { return m_stretchType; }

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;

private:
    void ApplyStretch();
    void SetTextureByName(const Id& textureName);

    graphics::CImage m_image;
    int m_stretchType = StretchMaximum;
};

} // namespace kx::gui
