#pragma once
// Scales a window about its centre from a begin scale to an end scale, after a shift delay, keeping the window
// disabled until the end. The values come from an effect group of "properties/effects.xml".

#include "core/misc/FloatMatrix.h"
#include "core/misc/Vector.h"
#include "gui/Effect.h"

#include <string>

namespace game {

class CWindowShowHideBaseEffect : public kx::gui::CEffect {
public:
    using Vec = kx::misc::Vector<float>;

    // Reads "begin_scale", "end_scale", "time" and "shift_time" of the group, each only when present.
    explicit CWindowShowHideBaseEffect(const std::u16string& groupName);

    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;

private:
    Vec m_begin{1, 1};
    Vec m_end{1, 1};
    kx::misc::FloatMatrix m_saved;
    float m_start = 0;
    float m_duration = 0;
    Vec m_size;
    Vec m_offset;
};

// The show effect of windows ("show_window_effect"): the scale, a shadow that darkens in and stays, and the
// window's colour coming back from "begin_color".
class CWindowShowEffect : public CWindowShowHideBaseEffect {
public:
    CWindowShowEffect();
    void InitWidget(kx::gui::CBaseWidget& widget) override;
};

// The hide effect of windows ("hide_window_effect"): a draw widget takes the window's place in its parent and
// carries the scale, the fading shadow and the colour towards "end_color", then removes itself with the window.
class CWindowHideEffect : public CWindowShowHideBaseEffect {
public:
    CWindowHideEffect();
    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;
};

} // namespace game
