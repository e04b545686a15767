#pragma once
// Marks its widget dead once a delay has passed since it was attached; the parent then drops the widget.

#include "gui/Effect.h"

namespace game {

class CRemoveWidgetEffect : public kx::gui::CEffect {
public:
    explicit CRemoveWidgetEffect(float delay) : m_delay(delay) {}

    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;

private:
    float m_start = 0;
    float m_delay;
};

} // namespace game
