#pragma once
// A steady shadow over the whole design-resolution screen, drawn just before its widget, so everything behind
// a dialog is darkened. Left by the show effect; the hide and go-up effects end it.

#include "core/misc/Color.h"
#include "gui/Effect.h"

namespace game {

class CWindowShadowEffect : public kx::gui::CEffect {
public:
    // "shadow_color" of the effect group "shadow_window_effect" (all zero when absent).
    CWindowShadowEffect();
    explicit CWindowShadowEffect(const kx::graphics::Color& color) : m_color(color) {}

    bool PreDrawWidget(const kx::gui::CBaseWidget& widget, kx::graphics::CRenderer* renderer) override;

    const kx::graphics::Color& GetShadowColor() const { return m_color; }

private:
    kx::graphics::Color m_color;
};

// Fills the renderer's source resolution with the colour, whatever matrix is current.
void FillScreen(kx::graphics::CRenderer& renderer, const kx::graphics::Color& color);

} // namespace game
