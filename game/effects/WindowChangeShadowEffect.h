#pragma once
// A full-screen shadow whose colour moves from one colour to another after a delay; it can leave a steady
// shadow of the same group behind when it ends.

#include "core/misc/Color.h"
#include "gui/Effect.h"

namespace game {

class CWindowChangeShadowEffect : public kx::gui::CEffect {
public:
    CWindowChangeShadowEffect(const kx::graphics::Color& from, const kx::graphics::Color& to, float time,
                              float shiftTime, bool leaveShadow);

    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;
    bool PreDrawWidget(const kx::gui::CBaseWidget& widget, kx::graphics::CRenderer* renderer) override;

private:
    kx::graphics::Color m_from;
    kx::graphics::Color m_to;
    float m_start;
    float m_duration;
    bool m_leaveShadow;
};

} // namespace game
