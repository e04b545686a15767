#pragma once
// Scales a window about its centre from a begin scale to an end scale, after a shift delay, keeping the window
// disabled until the end. The values come from an effect group of "properties/effects.xml".

#include "core/misc/Color.h"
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

protected:
    // What the show and hide effects add to the scale: the shadow colours, the group's colour, time and shift.
    struct Fade {
        kx::graphics::Color shadow;
        kx::graphics::Color noShadow;
        kx::graphics::Color color;
        float time = 0;
        float shift = 0;
    };
    // False when the group or "shadow_window_effect" is missing: the effect then only scales.
    static bool ReadFade(const char* group, const char* colorKey, Fade& out);

private:
    Vec m_begin{1, 1};
    Vec m_end{1, 1};
    kx::misc::FloatMatrix m_saved;
    float m_start = 0;
    float m_duration = 0;
    Vec m_size;
    Vec m_offset;
};
} // namespace game
