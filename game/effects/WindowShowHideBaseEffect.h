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
} // namespace game
